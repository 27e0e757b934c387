#pragma once

#include <QDialog>
#include <QImage>
#include <QPushButton>

#include "dialogs/common/PreviewDialogBase.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

// The main window with parameter dialogs opened straight on a picture or
// through their menu commands. The dialogs named are closed after each test.
template <class... Dialogs>
class ParameterDialogFixture : public MainWindowFixture {
protected:
    void TearDown() override {
        (DefaultInstance<Dialogs>::destroy(), ...);
        MainWindowFixture::TearDown();
    }
    // A fresh `Dialog` opened on `picture`.
    template <class Dialog>
    Dialog& open(const QImage& picture = fixtures::pattern(40, 30)) {
        DefaultInstance<Dialog>::destroy();
        placePicture(picture);
        return DefaultInstance<Dialog>::get();
    }
    // Runs the menu command `item`, whose dialog `drive` sets up before OK (or
    // Cancel); returns the preview the dialog showed then (none without one).
    template <class Dialog, class Drive>
    QImage runWith(const char* item, Drive drive, bool ok = true) {
        QImage preview;
        ui->onModal = [&](QDialog& shown) {
            auto& dialog = dynamic_cast<Dialog&>(shown);
            drive(dialog);
            dialog.waitForPreview();
            if (dialog.Canvas2()) preview = dialog.Canvas2()->picture();
            (ok ? dialog.btnOK() : dialog.btnCancel())->click();
            return dialog.result();
        };
        window->chooseMenuItem(item);
        ui->onModal = nullptr;  // it refers to this call's `preview`
        return preview;
    }
};
