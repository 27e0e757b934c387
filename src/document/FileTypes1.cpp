/*
 * Turns semicolon-separated extension strings into file types that can test a file name and
 * describe themselves to a Qt file dialog. The four types are function-local statics, built on
 * first call and handed out by const reference, so callers share one copy. The extension string is
 * the single source: extensionList splits it, and both matches and dialogFilter work from that
 * list. The string "*.*" is a special value which those two test for before splitting.
 */
#include "document/FileTypes1.h"

#include <QFileInfo>

namespace {

// Stored in upper case; matching ignores letter case. Ascending order, except that
// .TIFF stands before .TIF.
const char* const kLoadExtensions =
    ".APP1;.APP1JPEG;.ART;.ARW;.AVIF;.AVS;.B;.BIE;.BIGTIFF;.BMP;.C;.CALS;.CAPTION;.CIN;"
    ".CLIPBOARD;.CMYK;.CMYKA;.CR2;.CRW;.CUR;.CUT;.DCM;.DCR;.DCX;.DNG;.DPX;.EMF;.EPDF;.EPI;"
    ".EPS;.EPSF;.EPSI;.EPT;.EPT2;.EPT3;.ERF;.EXIF;.FAX;.FILE;.FITS;.FRACTAL;.FTP;.G;.GIF;"
    ".GIF87;.GRADIENT;.GRAY;.GRAYA;.HRZ;.HTTP;.ICB;.ICC;.ICM;.ICO;.ICON;.IDENTITY;.IMAGE;"
    ".IPTC;.IPTCTEXT;.IPTCWTEXT;.JBG;.JBIG;.JNG;.JNX;.JPEG;.JPG;.K;.K25;.KDC;.LABEL;.M;.MAC;"
    ".MAP;.MAT;.MEF;.MIFF;.MNG;.MONO;.MPC;.MRW;.MSL;.MTV;.MVG;.NEF;.NULL;.O;.ORF;.OTB;.P7;"
    ".PAL;.PALM;.PAM;.PBM;.PCD;.PCDS;.PCT;.PCX;.PDB;.PEF;.PFA;.PFB;.PGM;.PICON;.PICT;.PIX;"
    ".PLASMA;.PNG;.PNG00;.PNG24;.PNG32;.PNG48;.PNG64;.PNG8;.PNM;.PPM;.PS;.PTIF;.PWP;.R;.RAF;"
    ".RAS;.RGB;.RGBA;.RLA;.RLE;.SCT;.SFW;.SGI;.SR2;.SRF;.STEGANO;.SUN;.SVG;.SVGZ;.TEXT;.TGA;"
    ".TIFF;.TIF;.TILE;.TIM;.TOPOL;.TTF;.TXT;.UYVY;.VDA;.VICAR;.VID;.VIFF;.VST;.WBMP;.WEBP;"
    ".WMF;.WMFWIN32;.WPG;.X3F;.XBM;.XC;.XCF;.XMP;.XPM;.XV;.Y;.YUV";

// The same order, but .PNG first: the save dialog offers it first.
const char* const kSaveExtensions =
    ".PNG;.APP1;.APP1JPEG;.ART;.AVIF;.AVS;.B;.BIE;.BIGTIFF;.BMP;.BMP2;.BMP3;.BRF;.C;.CALS;"
    ".CIN;.CLIPBOARD;.CMYK;.CMYKA;.DCX;.DPX;.EPDF;.EPI;.EPS;.EPS2;.EPS3;.EPSF;.EPSI;.EPT;"
    ".EPT2;.EPT3;.EXIF;.FAX;.FITS;.G;.GIF;.GIF87;.GRAY;.GRAYA;.HISTOGRAM;.HTML;.ICB;.ICC;.ICM;"
    ".INFO;.IPTC;.IPTCTEXT;.IPTCWTEXT;.ISOBRL;.ISOBRL6;.JBG;.JBIG;.JNG;.JPEG;.JPG;.K;.M;.M2V;"
    ".MAP;.MAT;.MATTE;.MIFF;.MNG;.MONO;.MPC;.MPEG;.MPG;.MSL;.MTV;.MVG;.NULL;.O;.OTB;.P7;.PAL;"
    ".PAM;.PBM;.PCD;.PCDS;.PCL;.PCT;.PCX;.PDB;.PGM;.PICON;.PICT;.PNG00;.PNG24;.PNG32;.PNG48;"
    ".PNG64;.PNG8;.PNM;.PPM;.PREVIEW;.PS;.PS2;.PS3;.PTIF;.R;.RAS;.RGB;.RGBA;.SGI;.SHTML;.SUN;"
    ".TEXT;.TGA;.TIFF;.TIF;.TXT;.UBRL;.UBRL6;.UIL;.UYVY;.VDA;.VICAR;.VID;.VIFF;.VST;.WBMP;"
    ".WEBP;.XBM;.XMP;.XPM;.XV;.Y;.YUV";

// Sets the fields the four types have in common; MIMEType, MacType, MacCreator and UTI stay empty
// and Imported stays true unless the caller changes them, as Pdf does in part.
FileType makeType(const QString& name, const QString& extensions) {
    FileType type;
    type.Name = name;
    type.Extensions = extensions;
    type.ConformsTo = QStringLiteral(", public.data");
    return type;
}

}  // namespace

QStringList FileType::extensionList() const {
    // Empty parts are dropped, so a doubled or trailing semicolon adds no entry and an empty
    // string gives an empty list.
    return Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool FileType::matches(const QString& fileName) const {
    // Must come before the suffix test, which would refuse names without an extension.
    if (Extensions == QLatin1String("*.*")) return true;
    // The suffix is what follows the last dot, without the dot: "scan.old.Png" gives "Png", which
    // becomes ".Png" below and matches the stored ".PNG".
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty()) return false;
    return extensionList().contains(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
}

QString FileType::dialogFilter() const {
    QStringList patterns;
    if (Extensions == QLatin1String("*.*")) {
        // The pattern "*.*" would ask for a dot in the name; "*" also takes names without one, as
        // matches does.
        patterns << QStringLiteral("*");
    } else {
        for (const QString& extension : extensionList())
            patterns << QLatin1Char('*') + extension.toLower();
    }
    // For the PDF type this gives "PDF File/pdf (*.pdf)".
    return Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The results are dropped on purpose: the calls matter for building the statics. A second call
// builds nothing.
void FileTypes1::_Initialize() {
    LoadAll();
    SaveAll();
    AllFiles();
    Pdf();
}

const FileType& FileTypes1::LoadAll() {
    static const FileType type =
        makeType(QStringLiteral("Load/Images"), QString::fromLatin1(kLoadExtensions));
    return type;
}

const FileType& FileTypes1::SaveAll() {
    static const FileType type =
        makeType(QStringLiteral("Save/Images"), QString::fromLatin1(kSaveExtensions));
    return type;
}

const FileType& FileTypes1::AllFiles() {
    static const FileType type = makeType(QStringLiteral("All/*.*"), QStringLiteral("*.*"));
    return type;
}

const FileType& FileTypes1::Pdf() {
    // The lambda runs once, so the extra fields are filled in before the const object exists.
    static const FileType type = [] {
        FileType t = makeType(QStringLiteral("PDF File/pdf"), QStringLiteral(".pdf"));
        t.MacType = QStringLiteral("PDF ");
        t.ConformsTo = QStringLiteral("public.data, public.composite-content");
        t.UTI = QStringLiteral("com.adobe.pdf");
        return t;
    }();
    return type;
}

// The pointers must not be null. Two semicolons are Qt's separator between filters; an empty list
// gives an empty string.
QString FileTypes1::dialogFilter(std::initializer_list<const FileType*> types) {
    QStringList filters;
    for (const FileType* type : types) filters << type->dialogFilter();
    return filters.join(QStringLiteral(";;"));
}
