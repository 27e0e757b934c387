#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Help > About: the program's name, version and credits, links to the maker's
// web site and to the donation page, and the way to the licence terms. Built
// hidden; "OK" only hides it, so the same window comes back each time.
class winAbout : public QWidget {
    Q_OBJECT
public:
    winAbout();

    QLabel* lblProgramName() const { return lblProgramName_; }
    QLabel* lblVersion() const { return lblVersion_; }
    QLabel* lblCredits() const { return lblCredits_; }
    QLabel* imgDonate() const { return imgDonate_; }
    QPushButton* btnWebSite() const { return btnWebSite_; }
    QPushButton* btnLicense() const { return btnLicense_; }
    QPushButton* btnOK() const { return btnOK_; }

    // Titles the window and fills in its texts and the donation picture.
    void Event_Opening();
    bool designVisible() const { return false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnWebSite_Pressed();
    void imgDonate_Pressed();
    void btnLicense_Pressed();
    void btnOK_Pressed();

    QLabel* lblProgramName_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QLabel* lblCopyright_ = nullptr;
    QLabel* lblCreditsTitle_ = nullptr;
    QLabel* lblCredits_ = nullptr;
    QLabel* imgDonate_ = nullptr;
    QLabel* lblDonate_ = nullptr;
    QPushButton* btnWebSite_ = nullptr;
    QPushButton* btnLicense_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};
