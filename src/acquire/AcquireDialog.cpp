/*
 * Base of modal windows that report through the viewer host's modal result: 0 from construction
 * and again on reject, 1 through acceptWithResult, which stores it before closing. A plain
 * accept() leaves the 0 standing. Handlers of buttons made here run inside runGuarded.
 */
#include "acquire/AcquireDialog.h"

#include <QPushButton>

#include "app/ExceptionGuard.h"
#include "app/ViewerHost.h"
#include "dialogs/common/BevelButton.h"

AcquireDialog::AcquireDialog() : QDialog(&viewerHost().hostWidget()) {
    // Closing deletes the dialog, so it must be created with new and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    viewerHost().setModalResult(0);
}

void AcquireDialog::reject() {
    viewerHost().setModalResult(0);
    QDialog::reject();
}

void AcquireDialog::acceptWithResult() {
    viewerHost().setModalResult(1);
    accept();
}

QPushButton* AcquireDialog::createButton(const QString& name, const QString& caption,
                                         QColor background, const QRect& place,
                                         std::function<void()> pressed) {
    QPushButton* button = makeBevelButton(this, caption, background, place);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this,
            [pressed = std::move(pressed)] { runGuarded(pressed); });
    return button;
}

QString AcquireDialog::hostTitle() {
    return viewerHost().titleBase();
}

ParameterStore& AcquireDialog::parameterStore() {
    return viewerHost().parameters();
}
