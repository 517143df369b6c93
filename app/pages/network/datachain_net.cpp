#include "datachain_net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "device_observer.h"
#include "link_fields.h"
#include "logic_context.h"
#include "net_server.h"
#include "net_server_config.h"
#include "prompts.h"
#include "source_fetch.h"
#include "ui_datachain_net.h"
#include "valid_check_config.h"

namespace Varnok {

namespace LF = LinkFields;

namespace {

const char* const kNewServer = QT_TRANSLATE_NOOP("DataChain_Net", "<New>");

// The editors' configured lengths of the base ID and of the source and login texts.
struct TextLimits {
    int baseId = 26, source = 31, user = 31, password = 31;
};

TextLimits configuredLimits() {
    int name = 64, baseId = 26, address = 31;
    ValidCheckConfig::instance().serverLimits(name, baseId, address);
    int user = 31, password = 31, source = 31, total = 49;
    ValidCheckConfig::instance().corsLimits(user, password, source, total);
    const auto limit = [](int configured, int fallback) {
        return configured > 0 ? configured : fallback;
    };
    return {limit(baseId, 26), limit(source, 31), limit(user, 31), limit(password, 31)};
}

// A text the Set writes back as read even where its editor is shorter.
FieldMeta textMeta(const QString& label, int length) {
    return FieldMeta(label).length(length).keepAsRead().notRequired();
}

}  // namespace

DataChain_Net::DataChain_Net(QWidget* parent)
    : Widget(parent),
      ui_(std::make_unique<Ui::DataChain_Net>()),
      source_(textMeta(tr("Source"), configuredLimits().source)),
      user_(textMeta(tr("User Name"), configuredLimits().user)),
      password_(textMeta(tr("Password"), configuredLimits().password)),
      baseId_(textMeta(tr("BaseID"), configuredLimits().baseId)) {
    ui_->setupUi(this);
    // The soft key Get reads the receiver; the Get beside Source fetches the caster's table.
    nameGetKey(tr("Get at the foot of the page"));
    notReadLine();
    FieldBinder(this)
        .bind(autoLogin_, ui_->checkBox_autoLog)
        .bind(source_, ui_->comboBox_sourceList->lineEdit())
        .bind(user_, ui_->lineEdit_guestName)
        .bind(password_, ui_->lineEdit_psw)
        .bind(baseId_, ui_->lineEdit_BaseID)
        .bind(workMode_, ui_->comboBox_WorkMode)
        .bind(protocol_, ui_->comboBox_protocol)
        .bind(address_, ui_->lineEdit_address)
        .bind(port_, ui_->lineEdit_port);
    switchFieldEditors();
    ui_->lineEdit_guestName->clear();
    ui_->lineEdit_psw->clear();
    ui_->lineEdit_port->setValidator(LogicContext::validator(3, -1, -1, this));
    fetch_ = new SourceFetch(this, SourceFetch::OldPanel);
    connect(fetch_, &SourceFetch::finished, this, &DataChain_Net::onFetchFinished);
    initChoices();
    applyLengthLimits();
    connectEditorSignals();
}

DataChain_Net::~DataChain_Net() {
    stopLogonWait();
    connectObserverSignals(false);
}

void DataChain_Net::initChoices() {
    ui_->comboBox_WorkMode->addItem(tr("Base"), LF::Base);
    ui_->comboBox_WorkMode->addItem(tr("Rover"), LF::Rover);
    ui_->comboBox_WorkMode->setCurrentIndex(-1);
    supported_ = {LF::Orlo, LF::NtripClient, LF::TcpDirect};
    for (int code : std::as_const(supported_)) {
        ui_->comboBox_protocol->addItem(LogicContext::translate(code), code);
    }
    ui_->comboBox_protocol->setCurrentIndex(-1);
    ui_->comboBox_server->setCurrentIndex(-1);
    ui_->comboBox_sourceList->setCurrentIndex(-1);
}

void DataChain_Net::applyLengthLimits() {
    int name = 64, baseId = 26, address = 31;
    ValidCheckConfig::instance().serverLimits(name, baseId, address);
    int user = 31, password = 31, source = 31;
    ValidCheckConfig::instance().corsLimits(user, password, source, totalLimit_);
    // The editors take the configured lengths even where the receiver's field is shorter: a
    // text read or stored whole shows whole, and Set refuses what the field cannot hold.
    ui_->comboBox_server->lineEdit()->setMaxLength(name > 0 ? name : 64);
    ui_->lineEdit_address->setMaxLength(LF::editorLimit(address, LF::kAddressTextBytes));
    for (const Field<QString>* f : {&source_, &user_, &password_, &baseId_}) {
        static_cast<QLineEdit*>(f->editor())->setMaxLength(f->meta().maxLength);
    }
}

void DataChain_Net::showReported(Field<QString>& field, QLineEdit* editor, const QString& text,
                                 int sentLength, int fieldBytes) {
    editor->setMaxLength(std::max(field.meta().maxLength, static_cast<int>(text.size())));
    field.setReported(text, sentLength);
    if (cutByReceiver(field, fieldBytes)) {
        markInput(1, editor);
        if (editor == ui_->comboBox_sourceList->lineEdit()) {
            markInput(1, ui_->comboBox_sourceList);
        }
    }
}

bool DataChain_Net::cutByReceiver(const Field<QString>& field, int fieldBytes) {
    return field.showsRead() && field.sentLength() >= fieldBytes;
}

void DataChain_Net::sourceChosen() {
    const QComboBox* box = ui_->comboBox_sourceList;
    const int i = box->currentIndex();
    // An item longer than the editor shows cut; the field keeps it whole for the check.
    source_.setEdited(i >= 0 && box->itemText(i).startsWith(box->currentText())
                          ? box->itemText(i)
                          : box->currentText());
}

void DataChain_Net::connectEditorSignals() {
    connect(ui_->comboBox_WorkMode, &QComboBox::currentIndexChanged, this,
            &DataChain_Net::onWorkModeChanged);
    connect(ui_->comboBox_protocol, &QComboBox::currentIndexChanged, this,
            &DataChain_Net::onProtocolChanged);
    connect(ui_->comboBox_server, &QComboBox::currentIndexChanged, this,
            &DataChain_Net::onServerChanged);
    connect(ui_->lineEdit_address, &QLineEdit::textChanged, this, &DataChain_Net::onClearSource);
    connect(ui_->lineEdit_port, &QLineEdit::textChanged, this, &DataChain_Net::onClearSource);
    connect(ui_->comboBox_sourceList, &QComboBox::editTextChanged, this,
            &DataChain_Net::onSourceListTextChanged);
    connect(ui_->comboBox_sourceList->lineEdit(), &QLineEdit::editingFinished, this,
            &DataChain_Net::onSourceEditFinished);
    connect(ui_->comboBox_server, &QComboBox::editTextChanged, this,
            &DataChain_Net::on_comboBox_server_editTextChanged);
    connect(ui_->lineEdit_address, &QLineEdit::textChanged, this,
            &DataChain_Net::on_lineEdit_address_textChanged);
    connect(ui_->lineEdit_port, &QLineEdit::textChanged, this,
            &DataChain_Net::on_lineEdit_port_textChanged);
    connect(ui_->lineEdit_BaseID, &QLineEdit::textChanged, this,
            &DataChain_Net::on_lineEdit_BaseID_textChanged);
    connect(ui_->getsourceButton, &QAbstractButton::clicked, this,
            &DataChain_Net::on_getsourceButton_clicked);
    // A source picked from the list is the user's, as a typed one is (the binder joins that).
    connect(ui_->comboBox_sourceList, &QComboBox::activated, this, &DataChain_Net::sourceChosen);
}

void DataChain_Net::clearEditors() {
    ui_->comboBox_WorkMode->setCurrentIndex(-1);
    ui_->comboBox_protocol->setCurrentIndex(-1);
    ui_->comboBox_server->setCurrentIndex(-1);
    ui_->lineEdit_address->clear();
    ui_->lineEdit_port->clear();
    ui_->lineEdit_BaseID->clear();
    ui_->lineEdit_guestName->clear();
    ui_->lineEdit_psw->clear();
    ui_->comboBox_sourceList->setCurrentIndex(-1);
    autoLogin_.resetUnread(true);
    ui_->checkBox_save->setChecked(false);
}

Widget::Query DataChain_Net::settingsQuery(int timeoutMs) {
    return Query(timeoutMs)
        .on(&DeviceObserver::wirelessParamters, [this] { onWirelessParameters(); })
        .named(info_.meta().label)
        .on(&DeviceObserver::corsInfo, [this] { onCorsInfo(); })
        .named(tr("NTRIP login"))
        .into(&DeviceObserver::loginModeValue, autoLogin_, [](int mode) { return mode >= 1; })
        .named(autoLogin_.meta().label);
}

void DataChain_Net::connectObserverSignals(bool on) {
    if (!on) {
        stopWaiting();
    } else if (!isQuerying()) {
        // Listens without a wait of its own.
        ask(settingsQuery(0).resets({}), [] {});
    }
}

void DataChain_Net::listenToLinkStatus(bool on) {
    for (const QMetaObject::Connection& c : std::as_const(linkStatus_)) {
        disconnect(c);
    }
    linkStatus_.clear();
    if (!on) {
        return;
    }
    DeviceObserver* hub = DeviceObserver::instance();
    linkStatus_ = {connect(hub, &DeviceObserver::wirelessStatus, this,
                           &DataChain_Net::onWirelessStatus, Qt::QueuedConnection),
                   connect(hub, &DeviceObserver::wirelessError, this,
                           &DataChain_Net::onWirelessError, Qt::QueuedConnection)};
}

RequestResult DataChain_Net::queryInfo() {
    info_.resetUnread(false);
    loginRead_ = false;
    updateFieldStates(0, 1);
    fillServerList();
    ui_->comboBox_server->setCurrentIndex(-1);
    // Only the host's Get holds the cursor and the editors until the answers (the host holds
    // them already); after the page was opened or the user chose the item they stay free.
    const auto* host = qobject_cast<const Widget*>(parentWidget());
    const bool held = host != nullptr && host->holdsWaitCursor();
    RequestResult asked = RequestResult::Accepted;
    // The host's own warning names the network parameters, so the base says nothing.
    ask(settingsQuery(kQueryTimeoutMs)
            .warn(TimeoutWarning::Never)
            .whenAll([this] { emit enableInterface(true); })
            .afterTimeOut([this](bool anyCame) { emit queryTimedOut(anyCame); }),
        [&asked] { asked = DeviceManager::instance()->queryNetLinkSettings(); });
    if (asked != RequestResult::Accepted) {
        stopWaiting();
    } else if (isQuerying()) {
        setWaitCursor(false);
        if (!held) {
            setEditorsEnabled(true);
        }
    }
    return asked;
}

int DataChain_Net::currentProtocol() const {
    const QVariant v = ui_->comboBox_protocol->currentData();
    return v.isValid() ? v.toInt() : -1;
}

int DataChain_Net::currentWorkMode() const {
    const QVariant v = ui_->comboBox_WorkMode->currentData();
    return v.isValid() ? v.toInt() : -1;
}

void DataChain_Net::selectData(QComboBox* box, int value) {
    box->setCurrentIndex(box->findData(value));
}

void DataChain_Net::updateFieldStates(int protocolIndex, int workModeIndex) {
    if (protocolIndex < 0 || workModeIndex < 0) {
        return;
    }
    const int protocol = ui_->comboBox_protocol->itemData(protocolIndex).toInt();
    const int mode = currentWorkMode() < 0 ? LF::Base : currentWorkMode();
    const LF::NetFieldVisibility v =
        LF::netFieldVisibility(mode, protocol, capable(LF::kAutoLoginBit));
    ui_->comboBox_sourceList->setVisible(v.source);
    ui_->label_guestName->setVisible(v.source);
    ui_->lineEdit_guestName->setVisible(v.source);
    ui_->label_psw->setVisible(v.source);
    ui_->lineEdit_psw->setVisible(v.source);
    ui_->getsourceButton->setVisible(v.source);
    ui_->checkBox_autoLog->setVisible(v.autoLogin);
    ui_->label_source->setVisible(v.sourceLabel);
    ui_->lineEdit_BaseID->setVisible(v.baseId);
    ui_->label_source->setText(v.labelText);
}

void DataChain_Net::setSupportedProtocols(std::uint32_t word) {
    const QList<int> codes = LF::protocolsOfWord(word);
    if (codes.isEmpty()) {
        return;
    }
    supported_ = codes;
    fillProtocols();
}

void DataChain_Net::fillProtocols() {
    QSignalBlocker block(ui_->comboBox_protocol);
    ui_->comboBox_protocol->clear();
    const int mode = currentWorkMode();
    for (int code : LF::protocolsForMode(supported_, mode < 0 ? LF::Base : mode)) {
        ui_->comboBox_protocol->addItem(LogicContext::translate(code), code);
    }
    ui_->comboBox_protocol->setCurrentIndex(-1);
}

void DataChain_Net::fillServerList() {
    QComboBox* box = ui_->comboBox_server;
    disconnect(box, &QComboBox::currentIndexChanged, this, &DataChain_Net::onServerChanged);
    box->clear();
    box->addItem(tr(kNewServer), -1);
    NetServerConfig& store = NetServerConfig::instance();
    for (int i = 0; i < ui_->comboBox_protocol->count(); ++i) {
        QStringList names;
        QList<int> keys;
        store.readServerList(names, keys, ui_->comboBox_protocol->itemData(i).toInt());
        for (int k = 0; k < names.size() && k < keys.size(); ++k) {
            box->addItem(names.at(k), keys.at(k));
        }
    }
    box->setCurrentIndex(-1);
    connect(box, &QComboBox::currentIndexChanged, this, &DataChain_Net::onServerChanged);
}

void DataChain_Net::onWorkModeChanged(int index) {
    if (index < 0) {
        return;
    }
    markInput(0, ui_->comboBox_WorkMode);
    fillProtocols();
    fillServerList();
    updateFieldStates(ui_->comboBox_protocol->currentIndex(), index);
}

void DataChain_Net::onProtocolChanged(int index) {
    markInput(0, ui_->comboBox_protocol);
    updateFieldStates(index, ui_->comboBox_WorkMode->currentIndex());
}

void DataChain_Net::clearServerFields() {
    applyLengthLimits();
    ui_->lineEdit_address->clear();
    ui_->lineEdit_port->clear();
    ui_->comboBox_protocol->setCurrentIndex(-1);
    // Emptied on the user's choice of a server: the user's edit, written as shown.
    const std::pair<Field<QString>*, QLineEdit*> texts[] = {{&baseId_, ui_->lineEdit_BaseID},
                                                            {&user_, ui_->lineEdit_guestName},
                                                            {&password_, ui_->lineEdit_psw}};
    for (const auto& [field, editor] : texts) {
        editor->clear();
        field->setEdited(QString());
    }
    onClearSource();
    source_.setEdited(QString());
    linkChosen();
}

void DataChain_Net::onServerChanged(int index) {
    const QVariant data = ui_->comboBox_server->itemData(index);
    if (!data.isValid()) {
        return;
    }
    const int key = data.toInt();
    if (key < 0) {
        clearServerFields();
        ui_->comboBox_server->lineEdit()->setFocus();
        ui_->comboBox_server->lineEdit()->selectAll();
        return;
    }
    ui_->checkBox_save->setEnabled(false);
    ui_->checkBox_save->setChecked(false);
    if (!ui_->comboBox_server->currentText().isEmpty()) {
        ui_->checkBox_save->setEnabled(true);
        ui_->checkBox_save->setChecked(true);
        loadServer(key);
    }
}

void DataChain_Net::on_comboBox_server_editTextChanged(const QString& text) {
    markInput(0, ui_->comboBox_server);
    ui_->checkBox_save->setEnabled(!text.isEmpty());
    ui_->checkBox_save->setChecked(!text.isEmpty());
    const int i = ui_->comboBox_server->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        const int key = ui_->comboBox_server->itemData(i).toInt();
        if (key >= 0) {
            loadServer(key);
        }
    }
}

void DataChain_Net::loadServer(int key) {
    NetServer server;
    if (!NetServerConfig::instance().serverByKey(server, key)) {
        return;
    }
    clearServerFields();
    selectData(ui_->comboBox_protocol, server.protocol);
    ui_->lineEdit_address->setText(server.address);
    ui_->lineEdit_port->setText(QString::number(server.port));
    // Loaded on the user's choice: the user's edit. A stored text longer than its editor shows
    // cut; the field keeps it whole, so the Set refuses it instead of sending it cut.
    const std::tuple<Field<QString>*, QLineEdit*, QString> stored[] = {
        {&user_, ui_->lineEdit_guestName, server.user},
        {&password_, ui_->lineEdit_psw, server.password},
        {&baseId_, ui_->lineEdit_BaseID, server.baseId}};
    for (const auto& [field, editor, text] : stored) {
        editor->setText(text);
        field->setEdited(text);
    }
    ui_->comboBox_sourceList->addItems(server.sources);
    sourceChosen();
    linkChosen();
}

void DataChain_Net::linkChosen() {
    protocol_.setEdited(currentProtocol());
    address_.setEdited(ui_->lineEdit_address->text());
    port_.setEdited(static_cast<int>(LF::portValue(ui_->lineEdit_port->text())));
}

void DataChain_Net::on_lineEdit_address_textChanged() {
    markInput(0, ui_->lineEdit_address);
}

void DataChain_Net::on_lineEdit_port_textChanged() {
    markInput(0, ui_->lineEdit_port);
}

void DataChain_Net::on_lineEdit_BaseID_textChanged() {
    markInput(0, ui_->lineEdit_BaseID);
}

void DataChain_Net::onSourceListTextChanged(const QString&) {
    markInput(0, ui_->comboBox_sourceList);
    markInput(0, ui_->comboBox_sourceList->lineEdit());
}

void DataChain_Net::onClearSource() {
    if (fillingFromAnswer_) {
        return;
    }
    ui_->comboBox_sourceList->clear();
    ui_->comboBox_sourceList->setEditText(QString());
    // A new address or port drops the source the receiver named: nothing of it is shown now.
    source_.resetUnread(false);
}

void DataChain_Net::onSourceEditFinished() {
    QComboBox* box = ui_->comboBox_sourceList;
    const QString text = box->currentText();
    if (!text.isEmpty() && box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        box->addItem(text);
    }
}

void DataChain_Net::updateSaveButtonStatus(bool on) {
    ui_->checkBox_save->setEnabled(on);
    ui_->checkBox_save->setChecked(on);
}

void DataChain_Net::onWirelessParameters() {
    // What the user changed while the query was out stays; sendSettings writes it over the
    // record as read. The protocol shown is taken before the answer rebuilds its list.
    info_.setReported(DeviceManager::instance()->wirelessInfo());
    const LF::WirelessFields f = LF::readWirelessInfo(*info_.asRead());
    const int mode = editedInQuery(workMode_) ? currentWorkMode() : f.workMode;
    const int protocol = editedInQuery(protocol_) ? currentProtocol() : f.protocol;
    setSupportedProtocols(f.protocols);
    ui_->checkBox_autoLog->setVisible(capable(LF::kAutoLoginBit));
    // Shown through the editors' own signals first: a new mode rebuilds the protocols, a new
    // address or port drops the source list.
    selectData(ui_->comboBox_WorkMode, mode);
    selectData(ui_->comboBox_protocol, protocol);
    if (!editedInQuery(workMode_)) {
        workMode_.setReported(f.workMode);
    }
    if (!editedInQuery(protocol_)) {
        protocol_.setReported(f.protocol);
    }
    // The receiver's own address keeps the source a user set or the login answer showed.
    fillingFromAnswer_ = true;
    if (!editedInQuery(address_)) {
        ui_->lineEdit_address->setText(f.address);
        address_.setReported(f.address);
    }
    if (!editedInQuery(port_)) {
        ui_->lineEdit_port->setText(QString::number(f.port));
        port_.setReported(static_cast<int>(f.port));
    }
    fillingFromAnswer_ = false;
    if (!editedInQuery(baseId_)) {
        showReported(baseId_, ui_->lineEdit_BaseID, f.baseId,
                     DeviceManager::instance()->textLengths().baseId, LF::kBaseIdBytes);
    }
}

void DataChain_Net::onCorsInfo() {
    loginRead_ = true;
    const LF::CorsFields f = LF::readCorsInfo(DeviceManager::instance()->corsInfo());
    const Text_Lengths lengths = DeviceManager::instance()->textLengths();
    // A text the user set while the query was out stays.
    if (!editedInQuery(user_)) {
        showReported(user_, ui_->lineEdit_guestName, f.user, lengths.userName, LF::kCorsUserBytes);
    }
    if (!editedInQuery(password_)) {
        showReported(password_, ui_->lineEdit_psw, f.password, lengths.password,
                     LF::kCorsPasswordBytes);
    }
    if (editedInQuery(source_)) {
        return;
    }
    QComboBox* box = ui_->comboBox_sourceList;
    if (!f.source.isEmpty()) {
        box->lineEdit()->setMaxLength(
            std::max(source_.meta().maxLength, static_cast<int>(f.source.size())));
        int i = box->findText(f.source, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i < 0) {
            box->addItem(f.source);
            i = box->count() - 1;
        }
        box->setCurrentIndex(i);
    }
    showReported(source_, box->lineEdit(), box->currentText(), lengths.mountPoint,
                 LF::kCorsSourceBytes);
}

int DataChain_Net::checkRequired(QStringList* why) {
    int missing = 0;
    auto mark = [this, &missing, why](QWidget* w, const QString& line) {
        markInput(1, w);
        ++missing;
        if (why) {
            *why << line;
        }
    };
    const QString name = ui_->comboBox_server->currentText();
    if (ui_->checkBox_save->isChecked() && (name.isEmpty() || name == tr(kNewServer))) {
        mark(ui_->comboBox_server, tr("Server: a name is needed to save it."));
    }
    // A value of a record that did not come is not known, not empty: the line says so and
    // names the Get that reads it.
    const bool infoUnread = info_.unread();
    const auto either = [this](bool notRead, const QString& name, const QWidget* editor,
                               const QString& line) {
        return notRead ? notReadPressGet(name, editor, getKey()) : line;
    };
    const int mode = currentWorkMode();
    const int protocol = currentProtocol();
    if (mode < 0) {
        mark(ui_->comboBox_WorkMode, either(infoUnread, tr("Mode"), ui_->comboBox_WorkMode,
                                            tr("Mode: nothing is chosen.")));
    }
    if (protocol < 0) {
        mark(ui_->comboBox_protocol, either(infoUnread, tr("Protocol"), ui_->comboBox_protocol,
                                            tr("Protocol: nothing is chosen.")));
    }
    // An address the record cannot carry counts as missing: a dotted number, or a host name
    // of printable ASCII that fits its field.
    const QString address = ui_->lineEdit_address->text();
    if (address.isEmpty()) {
        mark(ui_->lineEdit_address,
             either(infoUnread, tr("Address"), ui_->lineEdit_address, tr("Address is empty.")));
    } else if (!addressAccepted()) {
        // Whether the receiver takes a host name is in its parameters record.
        mark(ui_->lineEdit_address,
             capable(LF::kHostNameBit) ? tr("Address: not a host name or IP address.")
             : info_.unread()
                 ? tr("Address: the receiver's parameters were not read, so only an IP "
                      "address can be sent. Press Get to read them, or enter an IP address.")
                 : tr("Address: not an IP address."));
    }
    if (LF::portValue(ui_->lineEdit_port->text()) == 0) {
        mark(ui_->lineEdit_port, either(infoUnread && ui_->lineEdit_port->text().isEmpty(),
                                        tr("Port"), ui_->lineEdit_port, tr("Port: 1 to 65535.")));
    }
    const QString source = ui_->comboBox_sourceList->currentText();
    if (pending_ != 2 && protocol == LF::NtripClient && source.isEmpty()) {
        mark(ui_->comboBox_sourceList,
             either(!loginRead_, tr("Source"), ui_->comboBox_sourceList, tr("Source is empty.")));
        markInput(1, ui_->comboBox_sourceList->lineEdit());
    }
    const QString baseId = ui_->lineEdit_BaseID->text();
    if (pending_ != 2 && mode == LF::Rover && NetServer::usesBaseId(protocol) && baseId.isEmpty()) {
        mark(ui_->lineEdit_BaseID,
             either(infoUnread, tr("BaseID"), ui_->lineEdit_BaseID, tr("BaseID is empty.")));
    }
    // Text outside Latin-1 has no bytes in the records.
    const struct {
        QWidget* editor;
        QString name;
        QString text;
    } texts[] = {{ui_->comboBox_sourceList, tr("Source"), source},
                 {ui_->lineEdit_guestName, tr("User Name"), ui_->lineEdit_guestName->text()},
                 {ui_->lineEdit_psw, tr("Password"), ui_->lineEdit_psw->text()},
                 {ui_->lineEdit_BaseID, tr("BaseID"), baseId}};
    for (const auto& t : texts) {
        if (!LF::isLatin1(t.text) || t.text.contains(QChar(0))) {
            mark(t.editor, tr("%1: a character the receiver cannot take.").arg(t.name));
            if (t.editor == ui_->comboBox_sourceList) {
                markInput(1, ui_->comboBox_sourceList->lineEdit());
            }
        }
    }
    return missing;
}

bool DataChain_Net::checkLengths() {
    const auto refuse = [this](QWidget* w, const QString& field, int limit) {
        markInput(1, w);
        if (w == ui_->comboBox_sourceList) {
            markInput(1, ui_->comboBox_sourceList->lineEdit());
        }
        Prompts::instance()->message(this, Prompts::Critical, tr("Error"),
                                     LF::tooLongText(field, limit), QMessageBox::Ok);
        return false;
    };
    // A text the receiver sent cut is refused unless the user replaced it. A hidden one cannot
    // be edited; its record is left out of the Set instead where it can be. A text the user
    // set (typed over one shown past its editor's length, or a stored or listed one longer
    // than the editor) keeps the editor's configured length.
    const struct {
        const Field<QString>* field;
        QWidget* editor;
        int bytes;
    } texts[] = {{&source_, ui_->comboBox_sourceList, LF::kCorsSourceBytes},
                 {&user_, ui_->lineEdit_guestName, LF::kCorsUserBytes},
                 {&password_, ui_->lineEdit_psw, LF::kCorsPasswordBytes},
                 {&baseId_, ui_->lineEdit_BaseID, LF::kBaseIdBytes}};
    for (const auto& t : texts) {
        if (cutByReceiver(*t.field, t.bytes) && t.editor->isVisibleTo(this)) {
            return refuse(t.editor, t.field->meta().label, t.bytes - 1);
        }
    }
    for (const auto& t : texts) {
        const int limit = t.field->meta().maxLength;
        if (t.field->edited().value_or(QString()).size() > limit) {
            return refuse(t.editor, t.field->meta().label, limit);
        }
    }
    // What the receiver's record fields hold, a terminator kept.
    for (const auto& t : texts) {
        if (static_cast<const QLineEdit*>(t.field->editor())->text().size() >= t.bytes) {
            return refuse(t.editor, t.field->meta().label, t.bytes - 1);
        }
    }
    return true;
}

int DataChain_Net::checkTotalLength() {
    // Hidden, the login texts are not set from this view: they go back as read.
    if (!ui_->lineEdit_guestName->isVisibleTo(this)) {
        return 1;
    }
    // The login command takes no more than its own total, whatever the configured one allows.
    const int limit = std::min(totalLimit_, DeviceManager::kLoginTextChars + 1);
    const qsizetype total = ui_->comboBox_sourceList->currentText().size() +
                            ui_->lineEdit_guestName->text().size() +
                            ui_->lineEdit_psw->text().size();
    if (total >= limit) {
        Prompts::instance()->message(
            this, Prompts::Critical, tr("Error"),
            tr("Total length of source\nuserName and password\nis beyond %1!").arg(limit),
            QMessageBox::Ok);
        return -1;
    }
    return 1;
}

int DataChain_Net::checkInput(QStringList* missing) {
    if (checkRequired(missing) > 0) {
        return 0;
    }
    if (!checkLengths()) {
        return -1;
    }
    return checkTotalLength();
}

NetServer DataChain_Net::serverFromEditors() const {
    NetServer s;
    s.address = ui_->lineEdit_address->text();
    s.port = LF::portValue(ui_->lineEdit_port->text());
    s.protocol = currentProtocol();
    s.name = ui_->comboBox_server->currentText();
    s.user = ui_->lineEdit_guestName->text();
    s.password = ui_->checkBox_save->isChecked() ? ui_->lineEdit_psw->text() : QString();
    for (int i = 0; i < ui_->comboBox_sourceList->count(); ++i) {
        s.sources << ui_->comboBox_sourceList->itemText(i);
    }
    s.baseId = ui_->lineEdit_BaseID->text();
    const QVariant key = ui_->comboBox_server->currentData();
    s.key = key.isValid() ? key.toInt() : -1;
    return s;
}

bool DataChain_Net::setInfo() {
    NetServer server = serverFromEditors();
    if (ui_->checkBox_save->isChecked()) {
        NetServerConfig& store = NetServerConfig::instance();
        if (server.name.isEmpty() || server.name == tr(kNewServer)) {
            showWarning(this, tr("Warning"), tr("Please input server name."));
            return false;
        }
        const bool selected = ui_->comboBox_server->currentIndex() > 0;
        if (server.key >= 0 && selected) {
            // A rename must not take another stored server's name either.
            if (store.nameExists(server.name, server.key)) {
                showWarning(this, tr("Warning"), tr("Server with the name exits."));
                return false;
            }
            store.updateServer(server);
            ui_->comboBox_server->setItemText(ui_->comboBox_server->currentIndex(), server.name);
        } else if (store.nameExists(server.name, -1)) {
            showWarning(this, tr("Warning"), tr("Server with the name exits."));
            return false;
        } else {
            server.key = -1;
            const int key = store.addServer(server);
            QSignalBlocker block(ui_->comboBox_server);
            ui_->comboBox_server->addItem(server.name, key);
            ui_->comboBox_server->setCurrentIndex(ui_->comboBox_server->count() - 1);
        }
    }
    return sendSettings();
}

bool DataChain_Net::sendSettings() {
    // What the user set; everything else goes back as the receiver reported it. A value this
    // visit did not read was typed or chosen by the user.
    const std::optional<WirelessInfo> info = info_.asRead();
    DeviceManager::GprsEdits edits;
    edits.workMode = workMode_.unlessAsRead(currentWorkMode());
    const QString address = ui_->lineEdit_address->text();
    if (address_.unlessAsRead(address)) {
        // Whether the receiver takes the address as four numbers or as a text is in the
        // parameters answer; without it a dotted address goes in both forms, so the one the
        // receiver takes carries it.
        const bool bothForms = !info && LF::isIpAddress(address);
        IP_ADRES server{};
        if (!LF::buildServerBlock(address, capable(LF::kHostNameBit) && !bothForms, server)) {
            markInput(1, ui_->lineEdit_address);
            return false;
        }
        IP_ADRES named{};
        if (bothForms && LF::buildServerBlock(address, true, named)) {
            server.count = named.count;
            std::memcpy(server.name, named.name, sizeof server.name);
        }
        edits.server = server;
    }
    const unsigned int port = LF::portValue(ui_->lineEdit_port->text());
    if (port_.unlessAsRead(static_cast<int>(port))) {
        edits.port = port;
    }
    edits.protocol = protocol_.unlessAsRead(currentProtocol());
    // A hidden editor's text was not set on this page's view of the link: it goes back as read.
    // The records hold Latin-1 bytes.
    const auto bytes = [](const QString& text) { return text.toLatin1().toStdString(); };
    if (ui_->lineEdit_BaseID->isVisibleTo(this)) {
        edits.baseId = baseId_.edited(bytes);
    }
    if (ui_->lineEdit_guestName->isVisibleTo(this)) {
        edits.source = source_.edited(bytes);
        edits.user = user_.edited(bytes);
        edits.password = password_.edited(bytes);
    }
    edits.autoLogin = autoLogin_.edited();
    const std::optional<RequestResult> sent = DeviceManager::instance()->setGprsSettings(edits);
    // None: a record the receiver did not report would go out in part; the device layer said
    // which member.
    if (!sent || !tellRequest(*sent)) {
        return false;
    }
    // A settings query still out (the page was opened, not asked with Get) counts no more: its
    // answers would overwrite what was just set, and its time-out would end the log-on wait.
    if (isQuerying()) {
        ask(Query().resets({}), [] {});
    }
    pending_ = 1;
    listenToLinkStatus(true);
    startPolls();
    return true;
}

void DataChain_Net::startPolls() {
    // A start while polls run replaces them, so no timer is left that nothing stops.
    stopPolls();
    statusPoll_ =
        every(kPollMs, [this] { tellPoll(DeviceManager::instance()->queryNetLinkStatus()); });
    errorPoll_ = every(kPollMs, [this] { tellPoll(DeviceManager::instance()->sendGprsEroinfo()); });
}

void DataChain_Net::stopPolls() {
    stopTicking(statusPoll_);
    stopTicking(errorPoll_);
    statusPoll_ = 0;
    errorPoll_ = 0;
}

void DataChain_Net::stopLogonWait() {
    // A running source-table fetch ends too, without a word: nothing of it may act once the
    // page is left.
    if (fetch_) {
        fetch_->cancel();
    }
    endWait();
}

void DataChain_Net::endWait() {
    stopPolls();
    listenToLinkStatus(false);
    sourceRequested_ = false;
    pending_ = 0;
}

void DataChain_Net::onWirelessStatus() {
    const int status = DeviceManager::instance()->wirelessStatus();
    if (status == 9) {
        stopLogonWait();
        emit enableInterface(true);
        showWarning(this, tr("Warning"), tr("Device mode is radio now!"));
        return;
    }
    if (pending_ == 2) {
        // Fetch through the receiver: drop a link that is up or coming up, ask for the list
        // once the receiver is ready for it; later statuses change nothing.
        if (!sourceRequested_ && (status == 2 || status == 4)) {
            tellPoll(DeviceManager::instance()->disconnectNetLink());
        } else if (!sourceRequested_ && status == 3) {
            sourceRequested_ = true;
            fetch_->requestTable();
        }
        return;
    }
    if (pending_ == 1 && (status == 1 || status == 4)) {
        stopLogonWait();
        emit enableInterface(true);
        Prompts::instance()->message(this, Prompts::Information, tr("Information"),
                                     tr("Logged On!"), QMessageBox::Ok);
    }
}

void DataChain_Net::onWirelessError() {
    const int code = DeviceManager::instance()->wirelessError();
    const QString text = LF::gprsErrorText(code);
    if (text.isEmpty()) {
        return;
    }
    stopLogonWait();
    emit enableInterface(true);
    showWarning(this, tr("Warning"), text);
}

void DataChain_Net::onSetTimeout() {
    const bool awaited = pending_ == 1;
    stopLogonWait();
    const int status = DeviceManager::instance()->wirelessStatus();
    if (awaited && status != 4 && status != 1) {
        if (tellRequest(DeviceManager::instance()->disconnectNetLink())) {
            showWarning(this, tr("Warning"), tr("Failed to log on!"));
        }
    }
}

void DataChain_Net::editorRules(bool e) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->comboBox_server, ui_->comboBox_protocol, ui_->lineEdit_address,
             ui_->lineEdit_port, ui_->comboBox_sourceList, ui_->comboBox_WorkMode,
             ui_->getsourceButton}) {
        w->setEnabled(e);
    }
    ui_->checkBox_save->setEnabled(e && !ui_->comboBox_server->currentText().isEmpty());
}

void DataChain_Net::on_getsourceButton_clicked() {
    if (fetch_->isRunning() || pending_ != 0) {
        return;
    }
    pending_ = 2;
    QStringList why;
    if (checkRequired(&why) > 0) {
        pending_ = 0;
        refuseFetch(why);
        return;
    }
    checkTotalLength();  // its message does not stop a fetch
    int method = 0;
    if (capable(LF::kSourceFetchBit)) {
        method = SourceFetch::chooseMethod(this);
        if (method < 0) {
            pending_ = 0;
            return;
        }
    }
    if (method == 1) {
        fetchSourceByReceiver();
    } else {
        fetchSourceBySocket();
    }
}

void DataChain_Net::refuseFetch(const QStringList& why) {
    // The page's words for a Set, then each field: nothing was fetched.
    const QString text = tr("Please enter parameters!");
    tellRefusal(Refusal{Refusal::Empty, text, why.join(QLatin1Char('\n'))},
                RefusalBox{Prompts::Warning, tr("Warning"), text});
}

void DataChain_Net::setFetchActive(bool active) {
    if (!active) {
        endWait();
    }
    emit enableInterface(!active);
}

void DataChain_Net::fetchSourceBySocket() {
    setFetchActive(true);
    const unsigned int port = LF::portValue(ui_->lineEdit_port->text());
    fetch_->fetchBySocket(ui_->lineEdit_address->text(), static_cast<quint16>(port));
}

bool DataChain_Net::addressAccepted() const {
    const QString address = ui_->lineEdit_address->text();
    return capable(LF::kHostNameBit) ? LF::isHostName(address) : LF::isIpAddress(address);
}

bool DataChain_Net::capable(std::uint32_t bit) const {
    const std::optional<WirelessInfo> info = info_.asRead();
    return info.has_value() && (LF::capabilityWord(*info) & bit) != 0;
}

bool DataChain_Net::linkUnchanged() const {
    const LF::WirelessFields f = LF::readWirelessInfo(info_.asRead().value_or(WirelessInfo{}));
    return currentProtocol() == f.protocol && ui_->lineEdit_address->text() == f.address &&
           LF::portValue(ui_->lineEdit_port->text()) == f.port;
}

void DataChain_Net::fetchSourceByReceiver() {
    // The Set's address rule holds here too: a text the record cannot carry is never sent.
    LF::NetLink link;
    link.address = ui_->lineEdit_address->text();
    link.hostName = capable(LF::kHostNameBit);
    link.port = LF::portValue(ui_->lineEdit_port->text());
    link.protocol = currentProtocol();
    link.workMode = currentWorkMode();
    link.baseId = ui_->lineEdit_BaseID->text();
    WirelessInfo info = info_.asRead().value_or(WirelessInfo{});
    int baseIdLength = 0;
    const bool addressOk = addressAccepted();
    if (!addressOk || !LF::buildWirelessInfo(link, info, baseIdLength)) {
        markInput(1, addressOk ? static_cast<QWidget*>(ui_->lineEdit_BaseID)
                               : static_cast<QWidget*>(ui_->lineEdit_address));
        pending_ = 0;
        refuseFetch({addressOk ? LF::tooLongText(tr("BaseID"), LF::kBaseIdBytes - 1)
                               : tr("Address: not an IP address.")});
        return;
    }
    if (!linkUnchanged() && !tellRequest(DeviceManager::instance()->setGprsIp(
                                info.server, static_cast<unsigned int>(info.port),
                                static_cast<Protocol_Net>(info.protocol)))) {
        pending_ = 0;
        return;
    }
    setFetchActive(true);
    sourceRequested_ = false;
    listenToLinkStatus(true);
    startPolls();
    fetch_->waitForReceiverTable();
}

void DataChain_Net::onFetchFinished(bool ok) {
    if (ok) {
        fetched_ = fetch_->names();
        fillSourceList();
    }
    setFetchActive(false);
}

void DataChain_Net::fillSourceList() {
    SourceFetch::fillSourceList(ui_->comboBox_sourceList, fetched_, true);
    // Fetched on the user's Get: the user's choice.
    sourceChosen();
}

}  // namespace Varnok
