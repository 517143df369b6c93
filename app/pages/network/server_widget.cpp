/*
 * Provides the server form shared by the add and detail pages, plus a small dialog that asks for
 * one new source name. The form fills its protocol combo and length limits once at construction,
 * and shows or hides field groups by the chosen protocol code. loadServer fills the editors from a
 * stored server, serverFromEditors copies them back into a NetServer, and checkInput marks empty
 * required fields. Source_Add gets a snapshot of the current sources and accepts only a name not
 * already among them.
 */
#include "server_widget.h"

#include <QMessageBox>
#include <QRegularExpressionValidator>

#include "logic_context.h"
#include "net_server_config.h"
#include "prompts.h"
#include "sip_helper.h"
#include "ui_server_widget.h"
#include "ui_source_add.h"
#include "valid_check_config.h"

namespace Varnok {

namespace {

// These protocol codes are stored as the combo items' data. Code 0 is the third choice offered by
// fillProtocols.
constexpr int kNtripClient = 1;
constexpr int kTcpDirect = 3;

}  // namespace

ServerWidget::ServerWidget(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::ServerWidget>()) {
    ui_->setupUi(this);
    connect(ui_->source_addButton, &QAbstractButton::clicked, this,
            &ServerWidget::on_source_addButton_clicked);
    connect(ui_->source_minButton, &QAbstractButton::clicked, this,
            &ServerWidget::on_source_minButton_clicked);
    connect(ui_->comboBox_protocol, &QComboBox::currentIndexChanged, this,
            &ServerWidget::on_comboBox_protocol_currentIndexChanged);
    connect(ui_->lineEdit_name, &QLineEdit::textChanged, this,
            &ServerWidget::on_lineEdit_name_textChanged);
    connect(ui_->lineEdit_address, &QLineEdit::textChanged, this,
            &ServerWidget::on_lineEdit_address_textChanged);
    connect(ui_->lineEdit_port, &QLineEdit::textChanged, this,
            &ServerWidget::on_lineEdit_port_textChanged);
    connect(ui_->lineEdit_BaseID, &QLineEdit::textChanged, this,
            &ServerWidget::on_lineEdit_BaseID_textChanged);
    connect(ui_->listWidget_source, &QListWidget::itemSelectionChanged, this,
            &ServerWidget::on_listWidget_source_itemSelectionChanged);
    fillProtocols();
    ui_->source_minButton->setEnabled(false);
    ui_->listWidget_source->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_->listWidget_source->setSelectionMode(QAbstractItemView::SingleSelection);
    applyLengthLimits();
    updateFieldStates();
}

ServerWidget::~ServerWidget() = default;

void ServerWidget::fillProtocols() {
    QComboBox* box = ui_->comboBox_protocol;
    // Blocks currentIndexChanged while refilling, so markInput and updateFieldStates do not run on
    // a half-filled combo. The constructor calls updateFieldStates itself afterwards.
    const QSignalBlocker block(box);
    box->clear();
    for (int code : {0, kNtripClient, kTcpDirect}) {
        box->addItem(LogicContext::translate(code), code);
    }
}

void ServerWidget::applyLengthLimits() {
    int name = 0;
    int baseId = 0;
    int address = 0;
    ValidCheckConfig::instance().serverLimits(name, baseId, address);
    int user = 0;
    int password = 0;
    int source = 0;
    int total = 0;
    // corsLimits yields four limits, but only user and password apply here; Source_Add uses the
    // source limit.
    ValidCheckConfig::instance().corsLimits(user, password, source, total);
    ui_->lineEdit_name->setMaxLength(name);
    ui_->lineEdit_BaseID->setMaxLength(baseId);
    ui_->lineEdit_address->setMaxLength(address);
    ui_->lineEdit_guestName->setMaxLength(user);
    ui_->lineEdit_psw->setMaxLength(password);
    ui_->lineEdit_port->setValidator(LogicContext::validator(3, -1, -1, ui_->lineEdit_port));
}

void ServerWidget::updateFieldStates() {
    const int code = ui_->comboBox_protocol->currentData().toInt();
    // Base ID is shown only for code 0. The source list, login and save-password box are shown
    // only for the NTRIP client. For example, code 3 hides both groups.
    const bool baseId = code != kNtripClient && code != kTcpDirect;
    const bool ntrip = code == kNtripClient;
    ui_->label_baseID->setVisible(baseId);
    ui_->lineEdit_BaseID->setVisible(baseId);
    for (QWidget* w :
         {static_cast<QWidget*>(ui_->label_source), static_cast<QWidget*>(ui_->source_addButton),
          static_cast<QWidget*>(ui_->source_minButton),
          static_cast<QWidget*>(ui_->listWidget_source),
          static_cast<QWidget*>(ui_->label_guestName),
          static_cast<QWidget*>(ui_->lineEdit_guestName), static_cast<QWidget*>(ui_->label_psw),
          static_cast<QWidget*>(ui_->lineEdit_psw), static_cast<QWidget*>(ui_->cbSavePsw)}) {
        w->setVisible(ntrip);
    }
}

void ServerWidget::reset() {
    ui_->lineEdit_name->clear();
    ui_->lineEdit_address->clear();
    ui_->lineEdit_port->clear();
    ui_->lineEdit_BaseID->clear();
    ui_->lineEdit_guestName->clear();
    ui_->lineEdit_psw->clear();
    // If the index is already 0 no change signal fires, which is why updateFieldStates is also
    // called explicitly below.
    ui_->comboBox_protocol->setCurrentIndex(0);
    ui_->listWidget_source->clear();
    ui_->source_minButton->setEnabled(false);
    // A fresh form saves the password by default.
    ui_->cbSavePsw->setChecked(true);
    updateFieldStates();
}

void ServerWidget::loadServer(int key) {
    NetServer server;
    // For an unknown key the editors keep whatever they held.
    if (!NetServerConfig::instance().serverByKey(server, key)) {
        return;
    }
    ui_->lineEdit_name->setText(server.name);
    // A protocol absent from the combo gives index -1, which leaves nothing selected; checkInput
    // then reports the protocol as missing because the current text is empty.
    ui_->comboBox_protocol->setCurrentIndex(ui_->comboBox_protocol->findData(server.protocol));
    ui_->lineEdit_address->setText(server.address);
    ui_->lineEdit_port->setText(QString::number(server.port));
    ui_->lineEdit_guestName->setText(server.user);
    ui_->lineEdit_BaseID->setText(server.baseId);
    if (!server.sources.isEmpty()) {
        // The list is not cleared here, so the stored sources are appended to any items already
        // present.
        ui_->listWidget_source->addItems(server.sources);
    }
    ui_->lineEdit_psw->setText(server.password);
    updateFieldStates();
}

QStringList ServerWidget::sources() const {
    QStringList list;
    for (int i = 0; i < ui_->listWidget_source->count(); ++i) {
        list << ui_->listWidget_source->item(i)->text();
    }
    return list;
}

void ServerWidget::serverFromEditors(NetServer& server) const {
    server.address = ui_->lineEdit_address->text();
    // Empty or non-numeric text converts to 0; checkInput only rejects empty text.
    server.port = ui_->lineEdit_port->text().toUInt();
    server.protocol = ui_->comboBox_protocol->currentData().toInt();
    server.name = ui_->lineEdit_name->text();
    server.user = ui_->lineEdit_guestName->text();
    server.baseId = ui_->lineEdit_BaseID->text();
    server.sources = sources();
    // With the save box unchecked, the stored password is empty.
    server.password = ui_->cbSavePsw->isChecked() ? ui_->lineEdit_psw->text() : QString();
}

bool ServerWidget::checkInput() {
    QStringList missing;
    // Each missing field is marked and named, so all four checks run instead of stopping at the
    // first failure.
    auto require = [this, &missing](bool present, QWidget* editor, const QString& line) {
        if (!present) {
            markInput(1, editor);
            missing << line;
        }
    };
    require(!ui_->comboBox_protocol->currentText().isEmpty(), ui_->comboBox_protocol,
            tr("Protocol: nothing is chosen."));
    require(!ui_->lineEdit_address->text().isEmpty(), ui_->lineEdit_address,
            tr("Address is empty."));
    require(!ui_->lineEdit_port->text().isEmpty(), ui_->lineEdit_port, tr("Port is empty."));
    require(!ui_->lineEdit_name->text().isEmpty(), ui_->lineEdit_name, tr("Name is empty."));
    if (missing.isEmpty()) {
        return true;
    }
    tellMissing(missing);
    return false;
}

void ServerWidget::on_source_addButton_clicked() {
    // Snapshot taken before the dialog opens, so the dialog can refuse a name the list already
    // holds.
    const QStringList current = sources();
    // The SIP helper is shown for the dialog's typing and hidden again whether it is accepted or
    // not.
    SipHelper::instance()->setVisible(true);
    Source_Add dialog(this);
    dialog.setSources(current);
    if (execDialog(&dialog) == QDialog::Accepted) {
        ui_->listWidget_source->addItem(dialog.text());
    }
    SipHelper::instance()->setVisible(false);
}

void ServerWidget::on_source_minButton_clicked() {
    QListWidget* list = ui_->listWidget_source;
    const int row = list->currentRow();
    if (row < 0) {
        return;
    }
    // takeItem hands the item over to the caller, so it is deleted here.
    delete list->takeItem(row);
    if (list->count() > 0) {
        // The selection stays on the same row, or moves to the new last one. For example, removing
        // row 2 of 3 selects row 1.
        list->setCurrentRow(qMin(row, list->count() - 1));
    } else {
        ui_->source_minButton->setEnabled(false);
    }
}

void ServerWidget::on_comboBox_protocol_currentIndexChanged() {
    // Any change clears the missing-input mark set by checkInput.
    markInput(0, ui_->comboBox_protocol);
    updateFieldStates();
}

void ServerWidget::on_lineEdit_name_textChanged() {
    markInput(0, ui_->lineEdit_name);
}

void ServerWidget::on_lineEdit_address_textChanged() {
    markInput(0, ui_->lineEdit_address);
}

void ServerWidget::on_lineEdit_port_textChanged() {
    markInput(0, ui_->lineEdit_port);
}

void ServerWidget::on_lineEdit_BaseID_textChanged() {
    markInput(0, ui_->lineEdit_BaseID);
}

void ServerWidget::on_listWidget_source_itemSelectionChanged() {
    // Remove is enabled only while a source is selected.
    ui_->source_minButton->setEnabled(!ui_->listWidget_source->selectedItems().isEmpty());
}

// ---- Source_Add

Source_Add::Source_Add(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::Source_Add>()) {
    ui_->setupUi(this);
    connect(ui_->lineEdit, &QLineEdit::textChanged, this, &Source_Add::on_lineEdit_textChanged);
    connect(ui_->okButton, &QAbstractButton::clicked, this, &Source_Add::on_okButton_clicked);
    connect(ui_->cancelButton, &QAbstractButton::clicked, this,
            &Source_Add::on_cancelButton_clicked);
    setWindowModality(Qt::WindowModal);
    // No context-help or OK button in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    int user = 0;
    int password = 0;
    int source = 0;
    int total = 0;
    // Only the source limit applies to this dialog.
    ValidCheckConfig::instance().corsLimits(user, password, source, total);
    ui_->lineEdit->setMaxLength(source);
    // OK stays off until some text is entered.
    ui_->okButton->setEnabled(false);
}

Source_Add::~Source_Add() = default;

QString Source_Add::text() const {
    return ui_->lineEdit->text();
}

void Source_Add::on_lineEdit_textChanged() {
    // Replaces the duplicate message as soon as the user types again.
    ui_->label->setText(tr("Enter source:"));
    ui_->okButton->setEnabled(!ui_->lineEdit->text().isEmpty());
}

void Source_Add::on_okButton_clicked() {
    // The match is exact and case-sensitive, so "abc" is accepted when "ABC" is already listed.
    if (sources_.contains(ui_->lineEdit->text(), Qt::CaseSensitive)) {
        // Clearing fires textChanged, which resets the label and disables OK. The duplicate
        // message is set after that so it stays visible.
        ui_->lineEdit->clear();
        ui_->lineEdit->setFocus();
        ui_->label->setText(tr("Already existed..."));
        return;
    }
    accept();
}

void Source_Add::on_cancelButton_clicked() {
    // A cancelled dialog adds nothing, since the caller adds text only on Accepted.
    reject();
}

}  // namespace Varnok
