/*
 * A modal dialog with OK and Cancel that accept or reject it. After it is accepted, choice reads
 * the checked radio button.
 */
#include "close_app_dialog.h"

#include <QPushButton>

#include "ui_close_app_dialog.h"

namespace Varnok {

CloseAppDialog::CloseAppDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::CloseAppDialog>()) {
    ui_->setupUi(this);
    connect(ui_->pushButton_ok, &QPushButton::clicked, this,
            &CloseAppDialog::on_pushButton_ok_clicked);
    connect(ui_->pushButton_cancel, &QPushButton::clicked, this,
            &CloseAppDialog::on_pushButton_cancel_clicked);
    // Clearing both hints from the flags takes the close and help buttons off the title bar,
    // leaving the dialog's own buttons to answer it.
    setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
}

CloseAppDialog::~CloseAppDialog() = default;

int CloseAppDialog::choice() const {
    // Power off is checked before pass-through, so it wins if both ever read as checked; with
    // neither checked the result is 0.
    if (ui_->rbPowerOff->isChecked()) {
        return 1;
    }
    if (ui_->rbPassThrough->isChecked()) {
        return 2;
    }
    return 0;
}

void CloseAppDialog::on_pushButton_ok_clicked() {
    accept();
}

void CloseAppDialog::on_pushButton_cancel_clicked() {
    reject();
}

}  // namespace Varnok
