/*
 * Builds the side menu as a vertical column of tool buttons, one per QAction, above a stretching
 * spacer that stays the layout's last item. Each rebuild clears every item before the spacer,
 * deleting the buttons and their actions, then inserts the new buttons at the top. Which menu
 * shows depends on status_, which is stored from DeviceObserver's workingStatus and read only when
 * activate runs. Pressing a button emits command with the page name carried in the action's data.
 */
#include "menu_manager.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

#include "device_manager.h"
#include "device_observer.h"

namespace Varnok {

namespace {
struct MenuEntry {
    const char* page;
    const char* label;
    // The bit is tested against the mask from supportedPages. Buttons follow table order, not bit
    // order, so DataMonitor (256) comes before RadioChannel (64).
    int bit;
};
// In button order; "WirelessConfig" takes its label from the device type.
const MenuEntry kEntries[] = {
    {"Info", QT_TRANSLATE_NOOP("Varnok::MenuManager", "Device Info."), 1},
    {"Static", QT_TRANSLATE_NOOP("Varnok::MenuManager", "Internal Recording"), 2},
    {"RTK", QT_TRANSLATE_NOOP("Varnok::MenuManager", "RTK"), 4},
    {"DataLink", QT_TRANSLATE_NOOP("Varnok::MenuManager", "GPRS And Internal UHF"), 8},
    {"WirelessConfig", nullptr, 16},
    {"0183OutPut", QT_TRANSLATE_NOOP("Varnok::MenuManager", "NMEA Output"), 32},
    {"DataMonitor", QT_TRANSLATE_NOOP("Varnok::MenuManager", "Com Monitor Controller"), 256},
    {"RadioChannel", QT_TRANSLATE_NOOP("Varnok::MenuManager", "Radio Channel"), 64},
    {"ServerConfig", QT_TRANSLATE_NOOP("Varnok::MenuManager", "Server Settings"), 128},
};
}  // namespace

MenuManager::MenuManager(QWidget* parent) : Widget(parent) {
    setObjectName(QStringLiteral("MenuManagerClass"));
    layout_ = new QVBoxLayout(this);
    layout_->setObjectName(QStringLiteral("verticalLayout"));
    layout_->setSpacing(2);
    layout_->setContentsMargins(0, 0, 0, 0);
    spacer_ = new QWidget(this);
    spacer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout_->addWidget(spacer_);
    showDisconnectedMenu();
    // The signal is queued and only stored, so a status change shows up in the menu on the next
    // activate.
    connect(DeviceObserver::instance(), &DeviceObserver::workingStatus, this,
            &MenuManager::onWorkingStatus, Qt::QueuedConnection);
}

void MenuManager::activate() {
    showDisconnectedMenu();
    // The disconnected menu is built first every time, then replaced only when the last status
    // received was 4.
    if (status_ == 4) {
        showConnectedMenu();
    }
}

void MenuManager::onAction(QAction* action) {
    emit command(action->data().toString());
}

void MenuManager::onWorkingStatus(int status) {
    status_ = status;
}

QAction* MenuManager::createAction(const QString& label, const QString& page) {
    auto* action = new QAction(label, this);
    action->setData(page);
    return action;
}

QList<QAction*> MenuManager::disconnectedActions() {
    return {createAction(tr("Connection"), QStringLiteral("Connection")),
            createAction(tr("Exit"), QStringLiteral("Exit"))};
}

QList<QAction*> MenuManager::connectedActions() {
    DeviceManager* dm = DeviceManager::instance();
    int mask = 0;
    // mask starts at 0, so if supportedPages sets no bit, only Connection and Exit appear.
    dm->supportedPages(&mask);
    QList<QAction*> list{createAction(tr("Connection"), QStringLiteral("Connection"))};
    for (const MenuEntry& e : kEntries) {
        if ((mask & e.bit) == 0) {
            continue;
        }
        QString label;
        if (e.label) {
            label = tr(e.label);
        } else {
            // The one row with no fixed label is named by device type.
            label = dm->isDeviceType(DeviceType::PocketGnss) ? tr("Wireless Settings")
                                                             : tr("APN Settings");
        }
        list.append(createAction(label, QString::fromLatin1(e.page)));
    }
    list.append(createAction(tr("Exit"), QStringLiteral("Exit")));
    return list;
}

void MenuManager::clearButtons() {
    // Stops when one item is left, the spacer, which stays in place for the next menu.
    while (layout_->count() >= 2) {
        QLayoutItem* item = layout_->takeAt(0);
        if (QWidget* w = item->widget()) {
            auto* button = qobject_cast<QToolButton*>(w);
            QAction* action = button ? button->defaultAction() : nullptr;
            // The action is looked up before the button is deleted and is freed with it. Each
            // action is parented to the menu, so it would otherwise build up over rebuilds.
            delete w;
            delete action;
        }
        delete item;
    }
}

void MenuManager::insertButtons(const QList<QAction*>& actions, int first) {
    for (int i = 0; i < actions.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setDefaultAction(actions[i]);
        connect(button, &QToolButton::triggered, this, &MenuManager::onAction);
        // Inserting at first + i keeps the buttons in list order and above the spacer, each with
        // stretch 1.
        layout_->insertWidget(first + i, button, 1);
    }
}

void MenuManager::showDisconnectedMenu() {
    clearButtons();
    insertButtons(disconnectedActions(), 0);
    spacer_->show();
    // Two buttons of stretch 1 against a spacer of 8 give the buttons a fifth of the height.
    layout_->setStretchFactor(spacer_, 8);
}

void MenuManager::showConnectedMenu() {
    clearButtons();
    const QList<QAction*> actions = connectedActions();
    insertButtons(actions, 0);
    const int n = static_cast<int>(actions.size());
    // Buttons plus spacer keep a total stretch of 10; with n = 4, for example, the spacer gets 6.
    // With ten or eleven buttons (all nine pages plus Connection and Exit) the spacer has no share
    // left, so it is hidden.
    if (n <= 9) {
        spacer_->show();
        layout_->setStretchFactor(spacer_, 10 - n);
    } else {
        spacer_->hide();
    }
}

QStringList MenuManager::buttonLabels() const {
    QStringList labels;
    // The i + 1 < count bound leaves out the last item, the spacer.
    for (int i = 0; i + 1 < layout_->count(); ++i) {
        if (auto* b = qobject_cast<QToolButton*>(layout_->itemAt(i)->widget())) {
            labels << b->text();
        }
    }
    return labels;
}

int MenuManager::spacerStretch() const {
    if (spacer_->isHidden()) {
        return 0;
    }
    // The spacer is the last item, so its stretch sits at count - 1.
    return layout_->stretch(layout_->count() - 1);
}

}  // namespace Varnok
