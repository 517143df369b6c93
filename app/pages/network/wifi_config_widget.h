#pragma once

#include <QMetaObject>

#include <memory>

#include "field.h"
#include "widget.h"

class QCheckBox;

namespace Ui {
class WIFIConfigWidgetClass;
}

namespace Varnok {

// Tab 0 of the wireless window: the receiver's Wi-Fi power, access point and sharing.
class WIFIConfigWidget : public Widget {
    Q_OBJECT

public:
    static constexpr int kPowerPollMs = 1000;
    static constexpr int kQueryTimeoutMs = 3000;
    static constexpr int kSetTimeoutMs = 2000;
    static constexpr int kPowerTimeoutMs = 10000;
    static constexpr int kDialPollMs = 2000;

    explicit WIFIConfigWidget(QWidget* parent = nullptr);
    ~WIFIConfigWidget() override;

    void activate() override;
    void deactivate() override;

    void queryInfo();
    void setInfo();

    Ui::WIFIConfigWidgetClass* form() const { return ui_.get(); }
    bool powering() const { return powering_; }
    int busyCount() const { return busy_; }

signals:
    void busy(bool on);
    void powerOn(bool on);

public slots:
    void onWifiMode();
    void onWifiParams();
    void onWifiStatus();
    void onWifiShare();
    void onWifiAutoShare();
    void onModemDialStatus();
    void onHotSpotStateChanged(int state);
    void onPowerOnStateChanged(int state);
    void onPowerOn(bool on);

protected:
    void editorRules(bool enabled) override;
    // The window is held while a Set is out, through the busy count.
    void holdForSet(bool on) override;

private:
    void on_cbPlainPsw_stateChanged(int state);
    void on_cbPswType_currentIndexChanged();
    void on_lePsw_textChanged();

    void clearForm();
    // The power box: partly checked while the radio's state is not known, never read as off.
    void showPowerUnknown();
    void showPower(bool on);
    bool powerShownOn() const;
    // Reported by the radio, or switched by the user.
    bool powerKnown() const { return power_.toWrite().has_value(); }
    // Partly checked: the value did not come (the toolkit counts it as checked).
    static void showUnknown(QCheckBox* box);
    // After the query's time, while the tab is shown: a late answer fills what is unknown.
    bool late() const;
    // What did not come by the query's time is marked.
    void markUnknown();
    // The line under the form: which marked editors are off, and what the user can do.
    void sayWhyOff();
    void updateEditors(bool power, bool hotSpot);
    bool checkInput();
    void onPowerTimeout();
    // The page that holds this tab and its soft keys.
    Widget* keyPage();
    // Counts the running operations: busy(true) on the first, busy(false) after the last.
    void beginOperation();
    void endOperation();

    std::unique_ptr<Ui::WIFIConfigWidgetClass> ui_;
    // The SSID is never edited: it goes back byte for byte as the receiver gave it.
    Field<QString> ssid_;
    Field<int> pswType_;
    Field<QString> password_;
    Field<bool> autoOpen_;
    Field<bool> share_;
    Field<bool> autoShare_;
    // The radio's power and hot spot mode beside their boxes: unread until the receiver reports
    // them; the power is the user's once switched.
    Field<bool> power_{FieldMeta(tr("Wi-Fi Power")).notRequired()};
    Field<bool> hotSpot_{FieldMeta(tr("Hot Spot")).notRequired()};
    bool powering_ = false;
    bool visiting_ = false;
    // The query's time ran out with values unknown: they are marked.
    bool unknownMarked_ = false;
    bool queryEnded_ = false;  // the last query ended: what it left unknown is said
    bool modemDialled_ = false;
    int requestedPower_ = -1;
    int lastStatus_ = 0;
    int busy_ = 0;
    int powerPoll_ = 0;
    int powerTimer_ = 0;
    int dialPoll_ = 0;
    QMetaObject::Connection dialAnswers_;
};

}  // namespace Varnok
