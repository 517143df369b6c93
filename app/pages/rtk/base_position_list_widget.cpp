#include "base_position_list_widget.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidgetItem>

#include "device_manager.h"
#include "device_observer.h"
#include "logic_context.h"
#include "prompts.h"
#include "ui_base_position_list_widget.h"

namespace Varnok {

namespace {

constexpr int kDecimalDegrees = 1;

}  // namespace

BasePositionListWidget::BasePositionListWidget(QWidget* parent)
    : Widget(parent), ui_(new Ui::BasePositionListWidgetClass) {
    ui_->setupUi(this);
    get_ = createAction(tr("Get"), this);
    connect(get_, &QAction::triggered, this, &BasePositionListWidget::onQueryList);
    remove_ = createAction(tr("Delete"), this);
    connect(remove_, &QAction::triggered, this, &BasePositionListWidget::onRemove);
    clear_ = createAction(tr("Clear"), this);
    connect(clear_, &QAction::triggered, this, &BasePositionListWidget::onClearList);
    QTableWidget* table = ui_->tableWidget;
    table->setHorizontalHeaderLabels({tr("B"), tr("L"), tr("H")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setHighlightSections(false);
    table->setContentsMargins(2, 2, 2, 2);
    ui_->lblNotRead->hide();
}

BasePositionListWidget::~BasePositionListWidget() {
    delete ui_;
}

template <class Send>
void BasePositionListWidget::waitForList(int ms, bool askAgain, Send&& send) {
    Query q(ms);
    q.warn(TimeoutWarning::Never)
        .on(&DeviceObserver::basePosList, [this] { onPosList(); })
        .afterTimeOut([this, askAgain](bool anyCame) {
            // An empty list and one that never came must not look the same.
            if (!anyCame) {
                listNotRead();
            }
            if (askAgain) {
                // A read like Get's, with its own time: the line says so while it is out.
                onQueryList();
            }
        });
    ask(std::move(q), std::forward<Send>(send));
    if (isQuerying() && !ui_->lblNotRead->isHidden()) {
        // The line said the list did not come: while a read is out it says that instead.
        ui_->lblNotRead->setText(tr("Reading the base position list from the receiver."));
    }
}

void BasePositionListWidget::activate() {
    // Rows of an earlier visit may be another receiver's: a delete must name this list's rows.
    ui_->tableWidget->setRowCount(0);
    list_.resetUnread(false);
    ui_->lblNotRead->hide();
    // A list that comes after its wait ended is still the receiver's: shown, and the line
    // that said it did not come goes. While a wait is out, the wait takes it.
    disconnect(lateList_);
    lateList_ = connect(
        DeviceObserver::instance(), &DeviceObserver::basePosList, this,
        [this] {
            if (!isQuerying()) {
                onPosList();
            }
        },
        Qt::QueuedConnection);
    onQueryList();
}

void BasePositionListWidget::onQueryList() {
    waitForList(kQueryMs, false, [] { return DeviceManager::instance()->queryBasePositionList(); });
}

void BasePositionListWidget::onClearList() {
    bool taken = false;
    waitForList(kClearMs, true, [this, &taken] {
        const std::optional<RequestResult> sent =
            DeviceManager::instance()->clearBasePositionList();
        if (!sent) {
            notSent();
            return RequestResult::Accepted;
        }
        taken = *sent == RequestResult::Accepted;
        return *sent;
    });
    confirmEdit(taken, kClearMs);
}

void BasePositionListWidget::confirmEdit(bool taken, int ms) {
    // The list read again shows what the receiver kept; its answer to the edit is told too.
    if (taken && DeviceManager::instance()->isNewProtocolReceiver()) {
        confirmSet(tr("base position list"), ms);
    }
}

void BasePositionListWidget::notSent() {
    // The wait goes on: it ends by asking for the list, which the next try needs.
    showWarning(this, tr("Error"),
                tr("The receiver's base position list has not been read yet: nothing was sent."));
}

void BasePositionListWidget::onRemove() {
    const int row = ui_->tableWidget->currentRow();
    if (row < 0 || row >= ui_->tableWidget->rowCount()) {
        // Nothing is asked: the wait ends with the rows and the list as read, and nothing is
        // asked again.
        holdEditors(kRemoveMs);
        showWarning(this, tr("Error"), tr("No valid row selected."));
        return;
    }
    bool taken = false;
    waitForList(kRemoveMs, true, [this, row, &taken] {
        const std::optional<RequestResult> sent =
            DeviceManager::instance()->removeBasePosition(row);
        if (!sent) {
            notSent();
            return RequestResult::Accepted;
        }
        taken = *sent == RequestResult::Accepted;
        return *sent;
    });
    confirmEdit(taken, kRemoveMs);
}

void BasePositionListWidget::listNotRead() {
    list_.resetUnread(false);
    ui_->tableWidget->setRowCount(0);
    ui_->lblNotRead->setText(
        tr("The base position list did not come from the receiver: press "
           "Get to read it. Delete and Clear wait for it."));
    ui_->lblNotRead->show();
    remove_->setEnabled(false);
    clear_->setEnabled(false);
}

void BasePositionListWidget::onPosList() {
    list_.setReported(DeviceManager::instance()->basePositionList());
    ui_->lblNotRead->hide();
    remove_->setEnabled(get_->isEnabled());
    clear_->setEnabled(get_->isEnabled());
    QTableWidget* table = ui_->tableWidget;
    table->clearContents();
    const std::vector<BasePosition> list = *list_.asRead();
    table->setRowCount(static_cast<int>(list.size()));
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const BasePosition& p = list[static_cast<std::size_t>(i)];
        table->setItem(i, 0,
                       new QTableWidgetItem(LogicContext::formatDms(p.latitude, kDecimalDegrees)));
        table->setItem(i, 1,
                       new QTableWidgetItem(LogicContext::formatDms(p.longitude, kDecimalDegrees)));
        table->setItem(i, 2, new QTableWidgetItem(QString::number(p.height, 'f', 5)));
    }
}

void BasePositionListWidget::editorRules(bool on) {
    ui_->tableWidget->setEnabled(on);
    get_->setEnabled(on);
    const bool read = list_.asRead().has_value();
    remove_->setEnabled(on && read);
    clear_->setEnabled(on && read);
}

void BasePositionListWidget::deactivate() {
    disconnect(lateList_);
    stopWaiting();
    setEditorsEnabled(true);
}

}  // namespace Varnok
