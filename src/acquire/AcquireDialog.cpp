#include "acquire/AcquireDialog.h"

#include <QPushButton>

#include "app/ExceptionGuard.h"
#include "app/winImageViewer.h"
#include "dialogs/common/BevelButton.h"

AcquireDialog::AcquireDialog() : QDialog(&mainWindow()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    mainWindow().doc().ModalResult = 0;
}

void AcquireDialog::reject() {
    mainWindow().doc().ModalResult = 0;
    QDialog::reject();
}

void AcquireDialog::acceptWithResult() {
    mainWindow().doc().ModalResult = 1;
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
    return mainWindow().doc().WindowTitles;
}

ParameterStore& AcquireDialog::parameterStore() {
    return mainWindow().parameters();
}
