/*
 * Puts the Wi-Fi and modem tabs in one tab widget and sends one pair of soft keys, Get and Set, to
 * whichever tab is current. Each tab's busy signal sets the wait cursor and turns all editors on
 * or off. Each tab's powerOn report is kept in its own slot, so Set is enabled only while the
 * current tab's last report was on. A tab change deactivates the old tab before it activates the
 * new one.
 */
#include "wireless_config_widget.h"

#include <QAction>
#include <QTabWidget>
#include <QVBoxLayout>

#include "apn_config_widget.h"
#include "wifi_config_widget.h"

namespace Varnok {

WirelessConfigWidget::WirelessConfigWidget(QWidget* parent) : Widget(parent) {
    setWindowTitle(tr("Wireless Settings"));
    createActions();
    buildTabs();
}

void WirelessConfigWidget::createActions() {
    get_ = createAction(tr("Get"), this);
    connect(get_, &QAction::triggered, this, &WirelessConfigWidget::onQueryInfo);
    set_ = createAction(tr("Set"), this);
    connect(set_, &QAction::triggered, this, &WirelessConfigWidget::onSetInfo);
}

void WirelessConfigWidget::buildTabs() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    wifi_ = new WIFIConfigWidget(tabs_);
    connect(wifi_, &WIFIConfigWidget::busy, this, &WirelessConfigWidget::onOperationBusy);
    // The slots are fixed by index: slot 0 must stay the Wi-Fi tab so that it matches tab(0) and
    // index_ 0; with another order, the power reports would be read for the wrong tab.
    connect(wifi_, &WIFIConfigWidget::powerOn, this, [this](bool on) { tabPower_[0] = on; });
    tabs_->addTab(wifi_, tr("WIFI Settings"));
    apn_ = new APNConfigWidget(tabs_);
    connect(apn_, &APNConfigWidget::busy, this, &WirelessConfigWidget::onOperationBusy);
    connect(apn_, &APNConfigWidget::powerOn, this, [this](bool on) { tabPower_[1] = on; });
    tabs_->addTab(apn_, tr("APN Settings"));
    connect(tabs_, &QTabWidget::currentChanged, this, &WirelessConfigWidget::onCurrentChanged);
}

// Maps a tab index to its page. Any other index, such as the -1 that an empty tab widget reports,
// gives nullptr, and callers then skip it.
Widget* WirelessConfigWidget::tab(int index) const {
    switch (index) {
        case 0:
            return wifi_;
        case 1:
            return apn_;
        default:
            return nullptr;
    }
}

void WirelessConfigWidget::onQueryInfo() {
    // The tab asks, and says a refusal of its query itself.
    if (index_ == 0) {
        wifi_->queryInfo();
    } else if (index_ == 1) {
        apn_->queryInfo();
    }
}

void WirelessConfigWidget::onSetInfo() {
    // Taking the focus ends editing in the current tab, so an editingFinished handler has stored
    // the typed text before Set reads it.
    setFocus(Qt::OtherFocusReason);
    if (index_ == 0) {
        wifi_->setInfo();
    } else if (index_ == 1) {
        apn_->setInfo();
    }
}

// activate() also calls this with the current index. Then only the activate step runs, and the
// shown tab is activated again without being deactivated.
void WirelessConfigWidget::onCurrentChanged(int index) {
    if (index != index_) {
        setWaitCursor(false);
        if (Widget* old = tab(index_)) {
            old->deactivate();
        }
        index_ = index;
    }
    if (Widget* current = tab(index_)) {
        current->activate();
    }
}

void WirelessConfigWidget::activate() {
    onCurrentChanged(index_);
}

void WirelessConfigWidget::deactivate() {
    wifi_->deactivate();
    apn_->deactivate();
    setWaitCursor(false);
    setEditorsEnabled(true);
}

void WirelessConfigWidget::onOperationBusy(bool busy) {
    setWaitCursor(busy);
    setEditorsEnabled(!busy);
}

void WirelessConfigWidget::onPowerOn(bool on) {
    if (index_ == 0 || index_ == 1) {
        tabPower_[index_] = on;
    }
}

bool WirelessConfigWidget::powerOnFlag() const {
    // Each tab's own power report: a modem read as off keeps Set off on the modem tab
    // whatever the Wi-Fi tab reported.
    return (index_ == 0 || index_ == 1) && tabPower_[index_];
}

void WirelessConfigWidget::editorRules(bool enabled) {
    if (Widget* current = tab(index_)) {
        current->setEditorsEnabled(enabled);
    }
    get_->setEnabled(enabled);
    // Set needs both conditions: the editors are enabled, so no operation is running, and the
    // current tab's last power report was on. Get needs only the first.
    set_->setEnabled(enabled && powerOnFlag());
}

}  // namespace Varnok
