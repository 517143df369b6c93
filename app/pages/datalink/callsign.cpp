/*
 * Implements the call sign editor page. setParams loads state, interval, message and a cut flag
 * from a hash into the form, and rebuilds the message validator for the connected receiver's
 * limit. onBack checks the interval and the message length against that limit. On success it
 * replaces the page's values with the edited ones and emits finished. message_ is sized for the
 * longest receiver field, so a longer handed-over text still reaches the editor whole.
 */
#include "callsign.h"

#include <QRegularExpressionValidator>

#include <algorithm>

#include "device_manager.h"
#include "prompts.h"

#include "link_fields.h"
#include "ui_callsign.h"

namespace Varnok {

Callsign::Callsign(QWidget* parent)
    : Widget(parent),
      ui_(std::make_unique<Ui::Callsign>()),
      message_(FieldMeta(tr("Call sign message")).length(LinkFields::kNewCallsignChars)) {
    ui_->setupUi(this);
    FieldBinder(this).bind(message_, ui_->lineEdit_callsign_message);
    connect(createAction(tr("Ok"), this), &QAction::triggered, this, &Callsign::onBack);
    ui_->comboBox_callsign_state->addItem(tr("On"), true);
    ui_->comboBox_callsign_state->addItem(tr("Off"), false);
    // Only a page built with a parent has it closed on finished.
    if (parent) {
        connect(this, &Callsign::finished, parent, &QWidget::close);
    }
    // The validator only limits typing; an empty or partial text still converts to 0, which onBack
    // refuses.
    ui_->lineEdit_callsign_interval->setValidator(new QRegularExpressionValidator(
        QRegularExpression(LinkFields::callsignIntervalPattern()), this));
    // Kept as a member so setParams can swap in a pattern sized for the receiver found at that
    // time.
    messageValidator_ = new QRegularExpressionValidator(
        QRegularExpression(LinkFields::callsignMessagePattern(),
                           QRegularExpression::UseUnicodePropertiesOption),
        this);
    ui_->lineEdit_callsign_message->setValidator(messageValidator_);
    ui_->label_callsign_cut->setVisible(false);
}

int Callsign::messageLimit() {
    return DeviceManager::instance()->isNewProtocolReceiver() ? LinkFields::kNewCallsignChars
                                                              : LinkFields::kCallsignMessageBytes;
}

Callsign::~Callsign() = default;

void Callsign::setParams(const ValueHash& values, Widget*) {
    // A later Back hands over nothing, so an earlier Ok is not taken for a fresh edit.
    this->values().clear();
    const bool state = values.value(QStringLiteral("CSState")).toBool();
    const int interval = values.value(QStringLiteral("CSInterval")).toInt();
    const int length = values.value(QStringLiteral("CSLength")).toInt();
    // A missing CSLength reads as 0 and so leaves an empty message.
    const QString message = values.value(QStringLiteral("CSMessage")).toString().left(length);
    const int limit = messageLimit();
    messageValidator_->setRegularExpression(QRegularExpression(
        LinkFields::callsignMessagePattern(limit), QRegularExpression::UseUnicodePropertiesOption));
    // A longer text handed over is shown whole, never cut: Ok refuses it.
    ui_->lineEdit_callsign_message->setMaxLength(std::max<int>(limit, message.size()));
    // A missing CSState reads as false and selects Off.
    ui_->comboBox_callsign_state->setCurrentIndex(ui_->comboBox_callsign_state->findData(state));
    ui_->lineEdit_callsign_interval->setText(QString::number(interval));
    const bool cut = values.value(QStringLiteral("CSCut")).toBool();
    // A cut call sign was sent longer than any receiver's field holds.
    message_.setReported(message,
                         cut ? std::max<int>(message.size(), LinkFields::kNewCallsignChars) + 1
                             : static_cast<int>(message.size()));
    ui_->label_callsign_cut->setVisible(cut);
    if (cut) {
        ui_->label_callsign_cut->setText(
            tr("The receiver's call sign is longer than %1 characters.").arg(limit));
    }
}

void Callsign::onBack() {
    const QVariant state = ui_->comboBox_callsign_state->currentData();
    const QString message = ui_->lineEdit_callsign_message->text();
    // Refused rather than sent as 0 minutes or cut to the receiver's field.
    if (ui_->lineEdit_callsign_interval->text().toInt() < 1) {
        markInput(1, ui_->lineEdit_callsign_interval);
        Prompts::instance()->message(this, Prompts::Critical, tr("Error"),
                                     tr("Call sign interval must be 1 to 30 minutes!"),
                                     QMessageBox::Ok);
        return;
    }
    markInput(0, ui_->lineEdit_callsign_interval);
    const int limit = messageLimit();
    // The cut text as read is not the receiver's call sign: only the user's own is sent.
    if (message.size() > limit || message_.readCut()) {
        message_.mark(true);
        Prompts::instance()->message(
            this, Prompts::Critical, tr("Error"),
            tr("Call sign message holds at most %1 characters!").arg(limit), QMessageBox::Ok);
        return;
    }
    message_.mark(false);
    ValueHash out;
    // With no item chosen, the current data is invalid and the state goes out as off.
    out.insert(QStringLiteral("CSState"), state.isValid() && state.toBool());
    out.insert(QStringLiteral("CSInterval"), ui_->lineEdit_callsign_interval->text().toInt());
    out.insert(QStringLiteral("CSMessage"), message);
    out.insert(QStringLiteral("CSLength"), static_cast<int>(message.size()));
    // The data link page takes InSetting as the sign that the call sign was edited rather than
    // read.
    out.insert(QStringLiteral("InSetting"), true);
    // Replaced whole, so keys handed in, such as CSCut, are not passed back.
    values() = out;
    emit finished();
}

}  // namespace Varnok
