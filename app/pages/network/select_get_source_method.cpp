/*
 * A modal choice between fetching a source table through the handheld's own connection or through
 * the receiver's modem. The caller reads method() once the dialog is accepted.
 */
#include "select_get_source_method.h"

#include <QPushButton>

#include "ui_select_get_source_method.h"

namespace Varnok {

SelectGetSourceMethod::SelectGetSourceMethod(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SelectGetSourceMethodClass>()) {
    ui_->setupUi(this);
    connect(ui_->okButton, &QPushButton::clicked, this,
            &SelectGetSourceMethod::on_okButton_clicked);
    connect(ui_->cancelButton, &QPushButton::clicked, this,
            &SelectGetSourceMethod::on_cancelButton_clicked);
    setWindowTitle(tr("Get source table"));
    ui_->radioButton_socket->setText(tr("Mobile Net"));
    // The socket option starts checked, so accepting without a change gives method 0.
    ui_->radioButton_socket->setChecked(true);
    // A title bar without close or help buttons: the choice ends through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

SelectGetSourceMethod::~SelectGetSourceMethod() = default;

int SelectGetSourceMethod::method() const {
    // Any state other than the device-net button being checked gives 0.
    return ui_->radioButton_deviceNet->isChecked() ? 1 : 0;
}

void SelectGetSourceMethod::on_okButton_clicked() {
    accept();
}

void SelectGetSourceMethod::on_cancelButton_clicked() {
    reject();
}

}  // namespace Varnok
