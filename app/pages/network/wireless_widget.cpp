/*
 * Edits the receiver's network link: protocol, server address and port, data source or base ID,
 * account and auto login. A store of named servers can fill these editors. activate() fills the
 * protocol and server lists, clears the editors and sends one query, and each answer sets its
 * Field as reported. setInfo() checks the editors, may save the server, and sends only what the
 * user changed; every other value goes back as read. A source table can be fetched from the
 * caster, either through the receiver or by socket. begin() and end() keep a running count that
 * emits busy(true) on the first operation and busy(false) after the last.
 */
#include "wireless_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "device_manager.h"
#include "device_observer.h"
#include "link_fields.h"
#include "logic_context.h"
#include "net_server_config.h"
#include "prompts.h"
#include "source_fetch.h"
#include "ui_wireless_widget.h"

namespace Varnok {

namespace LF = LinkFields;

namespace {

// The first server item carries key -1 and stands for a server not yet saved; saveServer refuses
// it as a name.
const char kNewServer[] = "<New>";

}  // namespace

WirelessWidget::WirelessWidget(QWidget* parent)
    : Widget(parent),
      ui_(std::make_unique<Ui::WirelessWidgetClass>()),
      source_(FieldMeta(tr("Source")).notRequired()),
      baseId_(FieldMeta(tr("BaseID")).notRequired()),
      user_(FieldMeta(tr("User Name")).notRequired()),
      password_(FieldMeta(tr("Password")).notRequired()),
      autoLogin_(FieldMeta(tr("Auto Login")).notRequired()) {
    ui_->setupUi(this);
    // The soft key Get reads the receiver; the Get beside Source fetches the caster's table.
    nameGetKey(tr("Get at the foot of the page"));
    notReadLine();
    ui_->cbServer->setEditable(true);
    ui_->cbSource->setEditable(true);
    // The texts stay uncapped: what the receiver or the store holds shows whole, and Set
    // refuses what its field cannot take instead of sending it cut.
    FieldBinder(this)
        .bind(source_, ui_->cbSource->lineEdit())
        .bind(baseId_, ui_->leBaseID)
        .bind(user_, ui_->leUserName)
        .bind(password_, ui_->lePsw)
        .bind(autoLogin_, ui_->cbAutoLogin);
    switchFieldEditors();
    ui_->tbGetSource->hide();
    fetch_ = new SourceFetch(this, SourceFetch::NewPanel);
    connect(fetch_, &SourceFetch::finished, this, &WirelessWidget::onFetchFinished);
    ui_->leUserName->clear();
    ui_->lePsw->clear();
    ui_->lePort->setValidator(LogicContext::validator(3, -1, -1, this));
    // 15 characters fit the longest dotted IPv4 address, 255.255.255.255.
    ui_->leAddress->setMaxLength(15);
    ui_->cbServer->lineEdit()->setMaxLength(64);
    connect(ui_->cbProtocol, &QComboBox::currentIndexChanged, this,
            &WirelessWidget::onProtocolChanged);
    connect(ui_->cbServer, &QComboBox::currentIndexChanged, this, &WirelessWidget::onServerChanged);
    connect(ui_->cbServer, &QComboBox::editTextChanged, this, &WirelessWidget::onServerEdited);
    connect(ui_->cbSource->lineEdit(), &QLineEdit::editingFinished, this,
            &WirelessWidget::onSourceEdit);
    // A source picked from the list is the user's as much as one typed.
    connect(ui_->cbSource, &QComboBox::activated, this,
            [this](int index) { source_.setEdited(ui_->cbSource->itemText(index)); });
    connect(ui_->leAddress, &QLineEdit::textChanged, this,
            &WirelessWidget::on_leAddress_textChanged);
    connect(ui_->lePort, &QLineEdit::textChanged, this, &WirelessWidget::on_lePort_textChanged);
    connect(ui_->cbSource, &QComboBox::currentIndexChanged, this,
            &WirelessWidget::on_cbSource_currentIndexChanged);
    connect(ui_->leBaseID, &QLineEdit::textChanged, this, &WirelessWidget::on_leBaseID_textChanged);
    connect(ui_->leUserName, &QLineEdit::textChanged, this,
            &WirelessWidget::on_leUserName_textChanged);
    connect(ui_->lePsw, &QLineEdit::textChanged, this, &WirelessWidget::on_lePsw_textChanged);
    connect(ui_->tbGetSource, &QToolButton::clicked, this, &WirelessWidget::on_tbGetSource_clicked);
}

WirelessWidget::~WirelessWidget() {
    // A fetch that is still out is cancelled before the page goes.
    fetch_->cancel();
}

int WirelessWidget::toStoredProtocol(int serverType) {
    return LF::toStoredProtocol(serverType);
}

int WirelessWidget::toServerType(int storedCode) {
    return LF::toServerType(storedCode);
}

// The post-increment means only the step from 0 to 1 emits busy(true); nested operations only add
// to the count.
void WirelessWidget::begin() {
    if (running_++ == 0) {
        emit busy(true);
    }
}

void WirelessWidget::end() {
    // The running_ > 0 guard makes an extra end() harmless: the count never goes below zero, and
    // busy(false) is emitted only on the step from 1 to 0.
    if (running_ > 0 && --running_ == 0) {
        emit busy(false);
    }
}

void WirelessWidget::clearEditors() {
    {
        // The signals are blocked so that emptying the lists does not run onProtocolChanged or
        // onServerChanged, which would mark editors or load a server.
        const QSignalBlocker blockProtocol(ui_->cbProtocol);
        const QSignalBlocker blockServer(ui_->cbServer);
        ui_->cbProtocol->setCurrentIndex(-1);
        ui_->cbServer->setCurrentIndex(-1);
    }
    for (QLineEdit* e : {ui_->leAddress, ui_->lePort, ui_->leBaseID, ui_->leUserName, ui_->lePsw}) {
        e->clear();
    }
    ui_->cbSource->setCurrentIndex(-1);
    autoLogin_.resetUnread(true);
    ui_->cbSave->setChecked(false);
    // What was read is no longer shown.
    resetFields(false);
    // serverType_, address_ and port_ have no editor in the binder above, so they are set back to
    // unread here one by one.
    for (FieldBase* f : std::initializer_list<FieldBase*>{&serverType_, &address_, &port_}) {
        f->resetUnread(false);
    }
}

// Runs a change made by the program, then compares the four bound texts before and after it. Each
// text the change altered is recorded as the user's edit; a text it left alone keeps its read or
// unread state. For example, if loading a stored server changes only the user name, user_ becomes
// edited and an unchanged password stays as reported.
void WirelessWidget::asEdit(const std::function<void()>& change) {
    const QString source = ui_->cbSource->currentText();
    const QString baseId = ui_->leBaseID->text();
    const QString user = ui_->leUserName->text();
    const QString password = ui_->lePsw->text();
    change();
    if (ui_->cbSource->currentText() != source) {
        source_.setEdited(ui_->cbSource->currentText());
    }
    if (ui_->leBaseID->text() != baseId) {
        baseId_.setEdited(ui_->leBaseID->text());
    }
    if (ui_->leUserName->text() != user) {
        user_.setEdited(ui_->leUserName->text());
    }
    if (ui_->lePsw->text() != password) {
        password_.setEdited(ui_->lePsw->text());
    }
}

// Empties the server's editors for a new entry and leaves the server name selected, so typing
// replaces it. This also removes every source item.
void WirelessWidget::clearServerFields() {
    {
        const QSignalBlocker block(ui_->cbProtocol);
        ui_->cbProtocol->setCurrentIndex(-1);
    }
    for (QLineEdit* e : {ui_->leAddress, ui_->lePort, ui_->leBaseID, ui_->leUserName, ui_->lePsw}) {
        e->clear();
    }
    ui_->cbSource->clear();
    ui_->cbServer->setFocus();
    ui_->cbServer->lineEdit()->selectAll();
}

void WirelessWidget::refreshChoices() {
    QStringList names;
    QList<int> types;
    // Protocol names and their type codes come as parallel lists, and the loops below stop at the
    // shorter one.
    DeviceManager::instance()->serverModeNames(names, types);
    NetServerConfig& store = NetServerConfig::instance();
    {
        const QSignalBlocker blockServer(ui_->cbServer);
        const QSignalBlocker blockProtocol(ui_->cbProtocol);
        ui_->cbServer->clear();
        ui_->cbProtocol->clear();
        ui_->cbServer->addItem(QString::fromLatin1(kNewServer), -1);
        for (int i = 0; i < names.size() && i < types.size(); ++i) {
            ui_->cbProtocol->addItem(names.at(i), types.at(i));
        }
        QList<int> listed;
        // Several server types can map to one stored protocol; the listed list keeps each stored
        // protocol's servers from being read twice.
        for (int type : types) {
            const int stored = toStoredProtocol(type);
            if (listed.contains(stored)) {
                continue;  // ORLO Base and Rover share their servers
            }
            listed << stored;
            QStringList serverNames;
            QList<int> keys;
            store.readServerList(serverNames, keys, stored);
            for (int i = 0; i < serverNames.size() && i < keys.size(); ++i) {
                // A name already in the list is skipped, so the first server with that name keeps
                // its item and key.
                if (ui_->cbServer->findText(serverNames.at(i),
                                            Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
                    ui_->cbServer->addItem(serverNames.at(i), keys.at(i));
                }
            }
        }
        // With only one protocol there is nothing to choose, so the box is disabled.
        ui_->cbProtocol->setEnabled(ui_->cbProtocol->count() > 1);
    }
    if (ui_->cbProtocol->count() > 1) {
        // The signals were blocked while the lists were filled, so the first protocol's editor
        // layout is applied here by hand.
        onProtocolChanged(0);
    }
    if (ui_->cbServer->count() > 1) {
        // When stored servers are listed besides <New>, the server editors start empty with the
        // name selected.
        clearServerFields();
    }
}

void WirelessWidget::activate() {
    refreshChoices();
    clearEditors();
    // A query still out keeps the busy state it began.
    if (!isQuerying()) {
        begin();
    }
    // The request lambda given to ask fills this result. If tellRequest rejects it, the busy state
    // is ended here.
    RequestResult asked = RequestResult::Accepted;
    // whenAll and afterTimeOut each call end(), and the guard in end() keeps the count from going
    // below zero.
    ask(Query(kQueryMs)
            .on(&DeviceObserver::serverType, [this] { onServerType(); })
            .named(tr("Protocol"))
            .on(&DeviceObserver::serverAddress, [this] { onServerAddress(); })
            .named(tr("Address and Port"))
            .on(&DeviceObserver::serverDataSource, [this] { onServerDataSource(); })
            .named(tr("Source and BaseID"))
            .on(&DeviceObserver::serverAccount, [this] { onServerAccount(); })
            .named(tr("User Name and Password"))
            .into(&DeviceObserver::loginModeValue, autoLogin_, [](int mode) { return mode != 0; })
            .named(autoLogin_.meta().label)
            .whenAll([this] { end(); })
            .afterTimeOut([this](bool) { end(); }),
        [&asked] { asked = DeviceManager::instance()->queryNetLinkSettings(); });
    if (!tellRequest(asked)) {
        end();
    }
}

void WirelessWidget::deactivate() {
    // Stops any fetch or Set pause and leaves the query. Then it drops the whole count at once, so
    // the window is not left busy after the page is left.
    endOperation();
    leave();
    if (running_ > 0) {
        running_ = 0;
        emit busy(false);
    }
}

void WirelessWidget::editorRules(bool enabled) {
    // Kept for onServerEdited, which enables the save box outside editorRules.
    enabled_ = enabled;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->cbServer, ui_->leAddress, ui_->lePort,
                                                      ui_->cbSource, ui_->tbGetSource}) {
        w->setEnabled(enabled);
    }
    ui_->cbProtocol->setEnabled(enabled && ui_->cbProtocol->count() > 1);
    // Saving needs a server name.
    ui_->cbSave->setEnabled(enabled && !ui_->cbServer->currentText().isEmpty());
}

int WirelessWidget::currentType() const {
    const QVariant v = ui_->cbProtocol->currentData();
    // Gives -1 when no protocol is chosen.
    return v.isValid() ? v.toInt() : -1;
}

void WirelessWidget::onProtocolChanged(int index) {
    // An emptied list or a cleared choice gives -1, and such an index is ignored.
    if (index < 0 || index >= ui_->cbProtocol->count()) {
        return;
    }
    // The protocol decides which of the source, base ID, account, auto login and fetch editors are
    // shown.
    const LF::ServerTypeFields f = LF::serverTypeFields(ui_->cbProtocol->itemData(index).toInt());
    if (!f.valid) {
        return;
    }
    markInput(0, ui_->cbProtocol);
    ui_->lblSource->setVisible(f.sourceLabel);
    ui_->lblSource->setText(f.labelText);
    ui_->cbSource->setVisible(f.sourceList);
    ui_->leBaseID->setVisible(f.baseId);
    ui_->lblUserName->setVisible(f.account);
    ui_->leUserName->setVisible(f.account);
    ui_->lblPsw->setVisible(f.account);
    ui_->lePsw->setVisible(f.account);
    ui_->cbAutoLogin->setVisible(f.autoLogin);
    ui_->tbGetSource->setVisible(f.getSource);
}

// The change is wrapped in asEdit, so the texts that a chosen server writes count as the user's
// edits. The <New> item (key -1), or no item, clears the server editors instead.
void WirelessWidget::onServerChanged(int index) {
    markInput(0, ui_->cbServer);
    asEdit([this, index] {
        if (index >= 0 && index < ui_->cbServer->count() &&
            ui_->cbServer->itemData(index).toInt() >= 0) {
            loadServer(ui_->cbServer->itemData(index).toInt());
        } else {
            clearServerFields();
        }
    });
}

void WirelessWidget::onServerEdited(const QString& text) {
    // Typing a name turns saving on by default. An empty name turns saving off and disables the
    // box.
    ui_->cbSave->setEnabled(enabled_ && !text.isEmpty());
    ui_->cbSave->setChecked(!text.isEmpty());
    // A typed name that exactly matches a stored one loads that server, just as picking it from
    // the list would.
    const int index = ui_->cbServer->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        const int key = ui_->cbServer->itemData(index).toInt();
        if (key >= 0) {
            asEdit([this, key] { loadServer(key); });
        }
    }
}

void WirelessWidget::loadServer(int key) {
    NetServer server;
    // An unknown key leaves the editors as they are.
    if (!NetServerConfig::instance().serverByKey(server, key)) {
        return;
    }
    // findData gives -1 for a protocol this receiver does not offer, and then no protocol is
    // chosen.
    ui_->cbProtocol->setCurrentIndex(ui_->cbProtocol->findData(toServerType(server.protocol)));
    ui_->leAddress->setText(server.address);
    // A port of 0 or less shows as empty rather than as "0".
    ui_->lePort->setText(server.port > 0 ? QString::number(server.port) : QString());
    ui_->leUserName->setText(server.user);
    ui_->lePsw->setText(server.password);
    ui_->leBaseID->setText(server.baseId);
    // The source list is replaced by the stored server's sources.
    ui_->cbSource->clear();
    for (const QString& name : server.sources) {
        addSourceItem(name, false);
    }
}

void WirelessWidget::addSourceItem(const QString& name, bool select) {
    // Empty names are never added. A name already listed is not added again but can still be
    // selected.
    if (name.isEmpty()) {
        return;
    }
    int index = ui_->cbSource->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        ui_->cbSource->addItem(name);
        index = ui_->cbSource->count() - 1;
    }
    if (select) {
        ui_->cbSource->setCurrentIndex(index);
    }
}

void WirelessWidget::onSourceEdit() {
    const QString text = ui_->cbSource->lineEdit()->text();
    // A typed source that is not yet in the list is added to it, so a later save stores it among
    // the choices.
    if (!text.isEmpty() &&
        ui_->cbSource->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        asEdit([this, &text] { ui_->cbSource->addItem(text); });
    }
}

void WirelessWidget::on_leAddress_textChanged() {
    markInput(0, ui_->leAddress);
}
void WirelessWidget::on_lePort_textChanged() {
    markInput(0, ui_->lePort);
}
void WirelessWidget::on_cbSource_currentIndexChanged() {
    markInput(0, ui_->cbSource);
}
void WirelessWidget::on_leBaseID_textChanged() {
    markInput(0, ui_->leBaseID);
}
void WirelessWidget::on_leUserName_textChanged() {
    markInput(0, ui_->leUserName);
}
void WirelessWidget::on_lePsw_textChanged() {
    markInput(0, ui_->lePsw);
}

// ---- Answers.

void WirelessWidget::onServerType() {
    // The reported type is kept even when the list has no such protocol; in that case the box
    // keeps its current choice.
    const int type = DeviceManager::instance()->serverType();
    serverType_.setReported(static_cast<unsigned short>(type));
    const int index = ui_->cbProtocol->findData(type);
    if (index >= 0) {
        ui_->cbProtocol->setCurrentIndex(index);
    }
}

void WirelessWidget::onServerAddress() {
    QX_IP_ADDRESS_STRUCT a{};
    DeviceManager::instance()->serverAddress(a);
    address_.setReported(a.address);
    port_.setReported(a.port);
    // The editors show the reported values, while the Fields keep the raw address and port so that
    // an unchanged Set sends them back as read.
    ui_->leAddress->setText(LF::addressText(a));
    ui_->lePort->setText(QString::number(a.port));
}

void WirelessWidget::onServerDataSource() {
    QX_CORS_DATA_SOURCE_STRUCT s{};
    DeviceManager::instance()->serverDataSource(s);
    const QString text = LF::dataSourceText(s);
    // Where this answer goes depends on the protocol that is chosen when it arrives: either into
    // the base ID, or into the source, which is also listed when the protocol shows a list.
    const LF::ServerTypeFields f = LF::serverTypeFields(currentType());
    if (f.baseId) {
        baseId_.setReported(text);
    } else {
        if (f.sourceList) {
            addSourceItem(text, true);
        }
        // Kept (in the hidden source too) so that a Set sends the item back.
        source_.setReported(text);
    }
}

void WirelessWidget::onServerAccount() {
    QX_ACCOUNT_STRUCT a{};
    DeviceManager::instance()->serverAccount(a);
    user_.setReported(LF::accountUser(a));
    password_.setReported(LF::accountPassword(a));
}

// ---- Set.

QString WirelessWidget::emptyLine(Needed what) const {
    // A value of a record that did not come is not known, not empty: the line says so and
    // names the Get that reads it.
    const bool sourceUnread = source_.unread() && baseId_.unread();
    switch (what) {
        case Protocol:
            return serverType_.unread() ? notReadPressGet(tr("Protocol"), ui_->cbProtocol, getKey())
                                        : tr("Protocol: nothing is chosen.");
        case Address:
            return address_.unread() ? notReadPressGet(tr("Address"), ui_->leAddress, getKey())
                                     : tr("Address is empty.");
        case Port:
            // The port is called unread only while its editor is still empty; a bad port that was
            // typed gets the range line.
            return port_.unread() && ui_->lePort->text().isEmpty()
                       ? notReadPressGet(tr("Port"), ui_->lePort, getKey())
                       : tr("Port: 1 to 65535.");
        case Source:
            // Source and base ID come from one answer, so each of them is called unread only when
            // neither was reported.
            return sourceUnread ? notReadPressGet(tr("Source"), ui_->cbSource, getKey())
                                : tr("Source is empty.");
        case BaseId:
            return sourceUnread ? notReadPressGet(tr("BaseID"), ui_->leBaseID, getKey())
                                : tr("BaseID is empty.");
    }
    return QString();
}

bool WirelessWidget::checkInput() {
    // Every problem is collected before any is reported, so one message names all of them and each
    // bad editor is marked.
    QStringList missing;
    const auto fail = [this, &missing](QWidget* w, const QString& line) {
        markInput(1, w);
        missing << line;
    };
    const int type = currentType();
    const LF::ServerTypeFields f = LF::serverTypeFields(type);
    if (!f.valid) {
        fail(ui_->cbProtocol, emptyLine(Protocol));
    }
    // An empty address fails as well, and its line then says whether it was not read or was left
    // empty.
    if (!LogicContext::isValidIpAddress(ui_->leAddress->text())) {
        fail(ui_->leAddress, ui_->leAddress->text().isEmpty() ? emptyLine(Address)
                                                              : tr("Address: not an IP address."));
    }
    if (LF::portValue(ui_->lePort->text()) == 0) {
        fail(ui_->lePort, emptyLine(Port));
    }
    // The source and the base ID are checked only for the protocols that show them.
    if (f.sourceList && ui_->cbSource->currentText().isEmpty()) {
        fail(ui_->cbSource, emptyLine(Source));
    }
    if (f.baseId && ui_->leBaseID->text().isEmpty()) {
        fail(ui_->leBaseID, emptyLine(BaseId));
    }
    if (missing.isEmpty()) {
        return true;
    }
    tellMissing(missing);
    return false;
}

bool WirelessWidget::checkLengths() {
    // Every text the user set that goes out, in the form's order; the first too long is named.
    // A text as read goes back as the receiver sent it, whatever its length.
    const int type = currentType();
    struct Text {
        const Field<QString>* field;
        QWidget* editor;
        QString name;
    };
    QList<Text> sent;
    // Only the texts of the type's own editors are checked, because sendSettings sends only those:
    // type 2 sends the source and account, type 3 the base ID.
    if (type == 2) {
        sent.append({&source_, ui_->cbSource, tr("Source")});
        sent.append({&user_, ui_->leUserName, tr("User Name")});
        sent.append({&password_, ui_->lePsw, tr("Password")});
    } else if (type == 3) {
        sent.append({&baseId_, ui_->leBaseID, tr("BaseID")});
    }
    for (const Text& t : std::as_const(sent)) {
        if (const std::optional<QString> text = t.field->edited();
            text && !LF::fitsNetText(*text)) {
            markInput(1, t.editor);
            Prompts::instance()->message(this, Prompts::Critical, tr("Error"),
                                         LF::tooLongText(t.name, LF::kNetTextBytes),
                                         QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

NetServer WirelessWidget::serverFromEditors() const {
    NetServer s;
    const QVariant key = ui_->cbServer->currentData();
    // A name that matches no item leaves the key at -1, as the <New> item does, so saveServer adds
    // the server instead of updating one.
    s.key = ui_->cbServer->currentIndex() >= 0 && key.isValid() ? key.toInt() : -1;
    s.address = ui_->leAddress->text();
    s.port = LF::portValue(ui_->lePort->text());
    s.protocol = toStoredProtocol(currentType());
    s.name = ui_->cbServer->currentText();
    s.user = ui_->leUserName->text();
    s.password = ui_->cbSave->isChecked() ? ui_->lePsw->text() : QString();
    // Every listed source is stored, not only the chosen one.
    for (int i = 0; i < ui_->cbSource->count(); ++i) {
        s.sources << ui_->cbSource->itemText(i);
    }
    s.baseId = ui_->leBaseID->text();
    return s;
}

bool WirelessWidget::saveServer(NetServer& server) {
    NetServerConfig& store = NetServerConfig::instance();
    if (server.name.isEmpty() || server.name == QLatin1String(kNewServer)) {
        showWarning(this, tr("Warning"), tr("Please input server name."));
        return false;
    }
    if (store.nameExists(server.name, server.key)) {
        showWarning(this, tr("Warning"), tr("Server with the name exits."));
        return false;
    }
    // An existing server with a selected item is updated in place and its item renamed. Otherwise
    // the server is added, and its new key becomes the new item's data.
    if (server.key >= 0 && ui_->cbServer->currentIndex() >= 0) {
        store.updateServer(server);
        ui_->cbServer->setItemText(ui_->cbServer->currentIndex(), server.name);
        return true;
    }
    server.key = store.addServer(server);
    // The signals are blocked so that selecting the new item does not run onServerChanged and load
    // the editors again.
    const QSignalBlocker block(ui_->cbServer);
    ui_->cbServer->addItem(server.name, server.key);
    ui_->cbServer->setCurrentIndex(ui_->cbServer->count() - 1);
    return true;
}

void WirelessWidget::setInfo() {
    // The order is: missing values, then lengths, then saving, then sending. So the store is
    // written only for input that passed both checks.
    if (!checkInput()) {
        return;
    }
    // Before the store sees them: a text is never kept cut or sent cut.
    if (!checkLengths()) {
        return;
    }
    NetServer server = serverFromEditors();
    if (ui_->cbSave->isChecked() && !saveServer(server)) {
        return;
    }
    if (sendSettings()) {
        // The Set pause starts only after the request was accepted.
        startOperation();
    }
}

bool WirelessWidget::sendSettings() {
    // What the user set; everything else goes back as the receiver reported it. A value this
    // visit did not read was typed or chosen by the user.
    const int type = currentType();
    DeviceManager::NetLinkEdits edits;
    // For example, a reported port of 2101 that is left at 2101 goes back as read, while 2102 goes
    // out as the user's value.
    edits.serverType = serverType_.unlessAsRead(static_cast<unsigned short>(type));
    const std::optional<std::uint32_t> address = LF::addressValue(ui_->leAddress->text());
    // checkInput has already tested the address, but the numeric form is built again here and the
    // Set is refused if it cannot be built.
    if (!address) {
        markInput(1, ui_->leAddress);
        tellMissing({tr("Address: not an IP address.")});
        return false;
    }
    const auto port = static_cast<std::uint16_t>(LF::portValue(ui_->lePort->text()));
    edits.address = address_.unlessAsRead(*address);
    edits.port = port_.unlessAsRead(port);
    // The data source of the type's own editor; other types show none, and theirs goes back as
    // read. A hidden account goes back as read as well.
    // The records hold UTF-8 bytes.
    const auto bytes = [](const QString& text) { return text.toUtf8().toStdString(); };
    if (type == 2) {
        edits.source = source_.edited(bytes);
        edits.user = user_.edited(bytes);
        edits.password = password_.edited(bytes);
    } else if (type == 3) {
        edits.source = baseId_.edited(bytes);
    }
    edits.autoOpen = autoLogin_.edited();
    const std::optional<RequestResult> sent = DeviceManager::instance()->setNetLinkSettings(edits);
    if (!sent) {
        // A record the receiver did not report would go out in part; the device layer said
        // which member.
        return false;
    }
    // Said by the host page, whose Set key this is, so that the key says it once.
    Widget* host = qobject_cast<Widget*>(parentWidget());
    return (host != nullptr ? host : this)->tellRequest(*sent);
}

void WirelessWidget::startOperation() {
    // Any earlier fetch or pause is ended first, so only one operation holds state_ at a time.
    endOperation();
    state_ = 1;
    // The pause after a Set lasts until the receiver has answered it, at most its time.
    confirmSet(tr("network settings"), kPauseMs, [this](const SetResult&) { state_ = 0; });
}

void WirelessWidget::holdForSet(bool on) {
    // The hold uses the same count as queries and fetches, so busy(false) waits until all of them
    // have ended.
    if (on) {
        begin();
    } else {
        end();
    }
}

void WirelessWidget::endOperation() {
    // A fetch chosen but not started yet holds no busy state.
    const bool started = !isTicking(fetchStart_);
    for (int id : {fetchStart_, connect_}) {
        stopTicking(id);
    }
    fetch_->cancel();
    if (state_ == 0) {
        return;
    }
    if (state_ == 1) {
        // The pause after a Set is held by its watch, which leaving ends.
        state_ = 0;
        return;
    }
    state_ = 0;
    if (started) {
        end();
    }
}

// ---- Source table.

bool WirelessWidget::checkLinkFields() {
    QStringList missing;
    const auto need = [this, &missing](bool present, QWidget* w, const QString& line) {
        if (!present) {
            markInput(1, w);
            missing << line;
        }
    };
    // Only what reaching the caster needs is checked: a protocol, a non-blank address and a port.
    // Unlike checkInput, the address need not be an IP address.
    need(LF::serverTypeFields(currentType()).valid, ui_->cbProtocol, emptyLine(Protocol));
    need(!ui_->leAddress->text().trimmed().isEmpty(), ui_->leAddress, emptyLine(Address));
    need(LF::portValue(ui_->lePort->text()) != 0, ui_->lePort, emptyLine(Port));
    if (missing.isEmpty()) {
        return true;
    }
    tellMissing(missing);
    return false;
}

void WirelessWidget::on_tbGetSource_clicked() {
    // A fetch that is already chosen or running is not started a second time.
    if (state_ == kFetchThroughReceiver || state_ == kFetchBySocket) {
        return;
    }
    if (!checkLinkFields()) {
        return;
    }
    chooseSourceMethod();
}

void WirelessWidget::chooseSourceMethod() {
    // A negative method means the user chose none.
    const int method = SourceFetch::chooseMethod(this);
    if (method < 0) {
        return;
    }
    endOperation();
    // Method 1 fetches through the receiver; any other method fetches by socket.
    state_ = method == 1 ? kFetchThroughReceiver : kFetchBySocket;
    // The fetch starts after kFetchStartMs; endOperation stops this timer if the page is left
    // first.
    fetchStart_ = after(kFetchStartMs, [this] { startFetch(); });
}

void WirelessWidget::startFetch() {
    begin();
    if (state_ == kFetchBySocket) {
        // The socket fetch waits another kFetchConnectMs before it connects. begin() has already
        // been counted, so endOperation ends it even if the connection never started.
        connect_ = after(kFetchConnectMs, [this] {
            const quint16 port = static_cast<quint16>(LF::portValue(ui_->lePort->text()));
            // A refused connection ends through finished(false).
            fetch_->fetchBySocket(ui_->leAddress->text().trimmed(), port);
        });
        return;
    }
    const quint16 port = static_cast<quint16>(LF::portValue(ui_->lePort->text()));
    // If the dial is refused, the address is marked and the operation ends here.
    if (!fetch_->fetchThroughDial(ui_->leAddress->text().trimmed(), port)) {
        markInput(1, ui_->leAddress);
        endOperation();
    }
}

void WirelessWidget::onFetchFinished(bool ok) {
    // The operation ends on failure as well as on success. Only a success refills the source list,
    // and it does so through asEdit, so a changed source counts as edited.
    endOperation();
    if (ok) {
        asEdit([this] { SourceFetch::fillSourceList(ui_->cbSource, fetch_->names(), false); });
    }
}

}  // namespace Varnok
