#pragma once

// The names of the menu command items that have a handler on the main window.
// The handler of item NAME is winImageViewer::NAME_Action() and is registered
// under the key "_" "NAME" "_Action". ImageBitone is left out: its handler takes
// the item's index (winImageViewer::ImageBitone_Action(int)). With it, 74 items.
#define VEXLO_MENU_COMMANDS(X)      \
    X(AnnotationRemoveProtractor)   \
    X(AnnotationRemoveRuler)        \
    X(ColorAWB)                     \
    X(ColorBlack)                   \
    X(ColorBlue)                    \
    X(ColorGreen)                   \
    X(ColorPosterize)               \
    X(ColorRed)                     \
    X(ColorWhite)                   \
    X(DecryptAMessage)              \
    X(DespeckleLargeLevel1)         \
    X(DespeckleLargeLevel2)         \
    X(DespeckleLargeLevel3)         \
    X(DespeckleLargeLevel4)         \
    X(EdgeEnhancementHigh)          \
    X(EdgeEnhancementLow)           \
    X(EdgeEnhancementMedium)        \
    X(EditCopyImage)                \
    X(EditCopySelection)            \
    X(EditCropToSelection)          \
    X(EditPaste)                    \
    X(EditPasteSelection)           \
    X(EditUndo)                     \
    X(EncryptAMessage)              \
    X(FileCameraCapture)            \
    X(FileExporttoPDF)              \
    X(FileLoad)                     \
    X(FilePrint)                    \
    X(FileQuit)                     \
    X(FileReload)                   \
    X(FileSave)                     \
    X(FileSaveAs)                   \
    X(FileScanImageWindows)         \
    X(HelpAbout)                    \
    X(HelpBarSymbologies)           \
    X(HelpLicenseAgreement)         \
    X(ImageAddBorder)               \
    X(ImageBiasGain)                \
    X(ImageBlur)                    \
    X(ImageBrightnessandContrast)   \
    X(ImageContrastStretch)         \
    X(ImageConvolutionFilter)       \
    X(ImageDespeckle)               \
    X(ImageEmboss)                  \
    X(ImageEnhance)                 \
    X(ImageEqualize)                \
    X(ImageGrayScale)               \
    X(ImageHistogram)               \
    X(ImageHorizontalFlip)          \
    X(ImageInfoAspectRatio)         \
    X(ImageInfoBitDepth)            \
    X(ImageInfoGenerateBarcode)     \
    X(ImageInfoNumberofPixels)      \
    X(ImageInfoReadBarcodes)        \
    X(ImageInfoUniqueColors)        \
    X(ImageInfoViewEXIF)            \
    X(ImageMatrixFilter)            \
    X(ImageNegative)                \
    X(ImageNormalize)               \
    X(ImageOilPainting)             \
    X(ImagePrismEffect)             \
    X(ImageResize)                  \
    X(ImageSepia)                   \
    X(ImageSharpen)                 \
    X(ImageVerticalFlip)            \
    X(OrientationDeskew)            \
    X(PencilSketchColor)            \
    X(PencilSketchGray)             \
    X(Rotate180Deg)                 \
    X(Rotate270Deg)                 \
    X(Rotate90Deg)                  \
    X(RotateFreeRotation)           \
    X(HelpUserDocumentation)

// Handlers the main window carries that no menu item bears the name of: they
// are declared like the others but never registered, since nothing could
// choose them.
#define VEXLO_UNROUTED_HANDLERS(X) X(EditCopy)
