/*
 * Three pages around the saved server store. ServerConfig lists every stored server in a table,
 * keeping each row's store key on its name item. It opens the add or detail page by emitting a
 * command whose text is the action's data. ServerConfig_Add and ServerDetail each embed a
 * ServerWidget form, check it, and refuse a name the store reports as taken. They then add or
 * update the entry and emit backToConfig, which closes the parent page when one was given.
 * ServerDetail learns which entry it edits from the Key value that ServerConfig::detail puts in
 * its values.
 */
#include "server_pages.h"

#include <QAction>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "logic_context.h"
#include "net_server_config.h"
#include "prompts.h"
#include "server_widget.h"
#include "ui_server_config.h"

namespace Varnok {

namespace {

// The key sits on the name item itself, so it moves with the row when the table is sorted.
constexpr int kKeyRole = Qt::UserRole + 1;

// The page's own layout around the server form.
ServerWidget* embedForm(Widget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new ServerWidget(page);
    layout->addWidget(form);
    page->resize(240, 320);
    return form;
}

template <class Page>
void connectBack(Page* page, QWidget* parent) {
    // Without a parent, backToConfig is left unconnected and the page does not close itself.
    if (parent != nullptr) {
        QObject::connect(page, &Page::backToConfig, parent, &QWidget::close);
    }
}

}  // namespace

// ---- ServerConfig

ServerConfig::ServerConfig(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::ServerConfig>()) {
    ui_->setupUi(this);
    createActions();
    setupTable();
    // Nothing is selected yet, so Delete and Detail start disabled.
    delete_->setEnabled(false);
    detail_->setEnabled(false);
}

ServerConfig::~ServerConfig() = default;

void ServerConfig::createActions() {
    new_ = createAction(tr("New"), this);
    // The action data is the page name the command emits; "Add" and "Detail" match the names in
    // registerNetworkPages.
    new_->setData(QStringLiteral("Add"));
    connect(new_, &QAction::triggered, this, &ServerConfig::add);
    delete_ = createAction(tr("Delete"), this);
    connect(delete_, &QAction::triggered, this, &ServerConfig::del);
    detail_ = createAction(tr("Detail"), this);
    detail_->setData(QStringLiteral("Detail"));
    connect(detail_, &QAction::triggered, this, &ServerConfig::detail);
}

void ServerConfig::setupTable() {
    QTableWidget* table = ui_->tableWidget_serverConfig;
    table->setContentsMargins(2, 2, 2, 2);
    table->verticalHeader()->hide();
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    // Section -1 shows no column as sorted at the start.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Sorting stays off: turned on, the table re-sorts at each item set and parts the names
    // from their keys while filling.
    table->setSortingEnabled(false);
    // Sorting is done only on a header click: the table is sorted once, in the order the header
    // indicator shows.
    connect(header, &QHeaderView::sectionClicked, this, &ServerConfig::onListSort);
    connect(table, &QTableWidget::itemSelectionChanged, this,
            &ServerConfig::on_tableWidget_serverConfig_itemSelectionChanged);
    connect(table, &QTableWidget::itemDoubleClicked, this,
            &ServerConfig::on_tableWidget_serverConfig_itemDoubleClicked);
}

void ServerConfig::activate() {
    onUpdateList();
}

void ServerConfig::onUpdateList() {
    QTableWidget* table = ui_->tableWidget_serverConfig;
    if (table->rowCount() > 0) {
        // clearContents deletes the items but keeps the rows; setRowCount below then sizes the
        // table to the store.
        table->clearContents();
    }
    QList<NetServer> servers;
    NetServerConfig::instance().readAllServers(servers);
    table->setRowCount(static_cast<int>(servers.size()));
    for (int row = 0; row < servers.size(); ++row) {
        const NetServer& s = servers[row];
        auto* name = new QTableWidgetItem(s.name);
        name->setData(kKeyRole, s.key);
        table->setItem(row, 0, name);
        table->setItem(row, 1, new QTableWidgetItem(LogicContext::translate(s.protocol)));
        table->setItem(row, 2, new QTableWidgetItem(s.address));
        table->setItem(row, 3, new QTableWidgetItem(QString::number(s.port)));
    }
    // Refreshes Delete and Detail for whatever selection remains after the refill.
    on_tableWidget_serverConfig_itemSelectionChanged();
}

void ServerConfig::onListSort(int column) {
    QHeaderView* header = ui_->tableWidget_serverConfig->horizontalHeader();
    ui_->tableWidget_serverConfig->sortItems(column, header->sortIndicatorOrder());
}

int ServerConfig::currentKey() const {
    const QTableWidget* table = ui_->tableWidget_serverConfig;
    const int row = table->currentRow();
    const QTableWidgetItem* item = row >= 0 ? table->item(row, 0) : nullptr;
    // Returns -1 when no row is current or its name item is missing, and callers treat a negative
    // key as none.
    return item != nullptr ? item->data(kKeyRole).toInt() : -1;
}

void ServerConfig::add() {
    emit command(new_->data().toString());
}

void ServerConfig::detail() {
    const int key = currentKey();
    if (key < 0) {
        return;
    }
    // Detail reads this Key in setParams to know which entry to load.
    values().insert(QStringLiteral("Key"), key);
    emit command(detail_->data().toString());
}

void ServerConfig::on_tableWidget_serverConfig_itemDoubleClicked() {
    detail();
}

void ServerConfig::del() {
    QTableWidget* table = ui_->tableWidget_serverConfig;
    const int row = table->currentRow();
    if (row < 0) {
        return;
    }
    const int key = currentKey();
    if (key >= 0) {
        NetServerConfig::instance().removeServer(key);
    }
    // The row goes even when it has no key, since only the store removal needs one. The cursor
    // then stays at the same index or moves to the new last row. Example: deleting row 4 of 5
    // leaves 4 rows and selects row 3.
    table->removeRow(row);
    const int rows = table->rowCount();
    if (rows > 0) {
        table->setCurrentCell(qMin(row, rows - 1), 0);
    } else {
        delete_->setEnabled(false);
        detail_->setEnabled(false);
    }
}

void ServerConfig::on_tableWidget_serverConfig_itemSelectionChanged() {
    const QItemSelectionModel* selection = ui_->tableWidget_serverConfig->selectionModel();
    const int n = selection != nullptr ? static_cast<int>(selection->selectedRows().size()) : 0;
    delete_->setEnabled(n > 0);
    // Delete acts on any selection, but Detail needs exactly one row because it uses the current
    // row's key.
    detail_->setEnabled(n == 1);
}

// ---- ServerConfig_Add

ServerConfig_Add::ServerConfig_Add(QWidget* parent) : Widget(parent) {
    setWindowTitle(tr("New Server"));
    form_ = embedForm(this);
    QAction* ok = createAction(tr("OK"), this);
    connect(ok, &QAction::triggered, this, &ServerConfig_Add::set);
    connectBack(this, parent);
}

void ServerConfig_Add::activate() {
    // Each visit starts from an empty form.
    form_->reset();
}

void ServerConfig_Add::set() {
    if (!form_->checkInput()) {
        return;
    }
    NetServer server;
    form_->serverFromEditors(server);
    NetServerConfig& store = NetServerConfig::instance();
    // A new server has no key yet, so -1 is passed as the key to skip.
    if (store.nameExists(server.name, -1)) {
        showWarning(this, tr("Warning"), tr("Server with the name exits."));
        return;
    }
    store.addServer(server);
    Prompts::instance()->message(this, Prompts::Information, tr("Information"),
                                 tr("Create the configuration successfully!"), QMessageBox::Ok);
    emit backToConfig();
}

// ---- ServerDetail

ServerDetail::ServerDetail(QWidget* parent) : Widget(parent) {
    setWindowTitle(tr("Server Details"));
    form_ = embedForm(this);
    QAction* ok = createAction(tr("OK"), this);
    connect(ok, &QAction::triggered, this, &ServerDetail::accepted);
    connectBack(this, parent);
}

void ServerDetail::setParams(const ValueHash& values, Widget*) {
    const auto it = values.constFind(QStringLiteral("Key"));
    // Without a Key, the form keeps what it already shows.
    if (it == values.constEnd()) {
        return;
    }
    key_ = it->toInt();
    form_->reset();
    form_->loadServer(key_);
}

void ServerDetail::accepted() {
    if (!form_->checkInput()) {
        return;
    }
    NetServer server;
    form_->serverFromEditors(server);
    NetServerConfig& store = NetServerConfig::instance();
    // The entry's own key is passed, so keeping its current name is not a clash.
    if (store.nameExists(server.name, key_)) {
        showWarning(this, tr("Warning"), tr("Server with the name exits."));
        return;
    }
    // The key is set after the form's values are copied, so the update replaces the same entry.
    server.key = key_;
    store.updateServer(server);
    emit backToConfig();
}

}  // namespace Varnok
