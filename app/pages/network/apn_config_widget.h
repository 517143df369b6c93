#pragma once

#include <QMetaObject>

#include <memory>

#include "device_manager.h"
#include "field.h"
#include "widget.h"

namespace Ui {
class APNConfigWidgetClass;
}

namespace Varnok {

// Tab 1 of the wireless window: the receiver's modem power, packet-data or CSD settings and
// the dial that follows a Set.
class APNConfigWidget : public Widget {
    Q_OBJECT

public:
    static constexpr int kPowerPollMs = 1000;
    static constexpr int kDialPollMs = 1000;
    static constexpr int kDialTimeoutMs = 30000;
    static constexpr int kSetTimeoutMs = 3000;
    static constexpr int kQueryTimeoutMs = 3000;
    static constexpr int kPowerTimeoutMs = 10000;

    explicit APNConfigWidget(QWidget* parent = nullptr);
    ~APNConfigWidget() override;

    void activate() override;
    void deactivate() override;

    void queryInfo();
    void setInfo();

    bool isCsdMode() const;
    bool isRover() const;
    Ui::APNConfigWidgetClass* form() const { return ui_.get(); }
    bool dialling() const { return dialling_; }
    int dialDirection() const { return direction_; }
    int busyCount() const { return busy_; }

signals:
    void busy(bool on);
    void powerOn(bool on);

public slots:
    void onModemDialParam();
    void onModemPowerStatus();
    void onModemDialStatus();
    void onModemBandMode();
    void onModemWorkMode();
    void onCSDStatus();
    void onCSDParams();
    void onPowerOnStateChanged(int state);
    void onPowerOn(bool on);

protected:
    void editorRules(bool enabled) override;
    // The window is held while a Set is out, through the busy count.
    void holdForSet(bool on) override;

private:
    void on_cbPlainPsw_stateChanged(int state);
    void on_cbMode_currentIndexChanged();
    void on_leAPN_textChanged();
    void on_leDialNum_textChanged();
    void on_leCSDNum_textChanged();
    void on_cbCommMode_currentIndexChanged(int index);
    void on_cbWorkMode_currentIndexChanged(int index);

    void updateEditors(bool on);
    // The power box: partly checked while the modem's state is not known, never read as off.
    void showPowerUnknown();
    void showPower(bool on);
    bool powerShownOn() const;
    void queryEnded();
    // The status line when the query or a switch left the power not known.
    void sayPowerUnknown();
    // Reported by the modem, or switched by the user.
    bool powerKnown() const { return power_.toWrite().has_value(); }
    // Shows the rows of mode 2 (CSD), or of packet data for any other mode read; a mode not
    // read shows neither.
    void applyCommMode(int mode);
    // The communication mode shown is one of the two the tab sets up.
    bool commModeKnown() const;
    // The line in place of the mode's rows while the mode is not known.
    void showCommModeNote();
    // The dial or CSD status reaches the tab, as the communication mode says.
    void useStatusSource(bool csd);
    bool checkInput();
    int currentDirection() const;
    // The Set and, when given, the dial with it: one request; false when refused.
    bool sendSettings(std::optional<ModemDial> dial);
    // The dial that follows a Set the receiver took, with its status poll and time-out.
    void startDial(ModemDial order);
    void endDial();
    void beginOperation();
    void endOperation();
    void powerTimedOut();
    void dialTimedOut();
    QString statusLine(const QString& base, int status, int countStatus, int errorStatus,
                       std::uint32_t count, int code) const;

    std::unique_ptr<Ui::APNConfigWidgetClass> ui_;
    Field<int> commMode_{FieldMeta(tr("Communication Mode"))
                             .choice(1, tr("GPRS/CDMA/WCDMA"))
                             .choice(2, tr("GSM/CSD"))};
    Field<int> workMode_{FieldMeta(tr("Work Mode")).choice(1, tr("Base")).choice(0, tr("Rover"))};
    Field<int> band_{FieldMeta(tr("Network Mode"))
                         .choice(3, tr("3G/2G Auto"))
                         .choice(2, tr("3G Only"))
                         .choice(1, tr("2G Only"))};
    // Each text goes into a 20-byte field of the receiver's records.
    Field<QString> apn_{FieldMeta(tr("APN")).length(20)};
    Field<QString> dialNumber_{FieldMeta(tr("Dial Number")).length(20)};
    Field<QString> csdNumber_{FieldMeta(tr("Dial Number")).length(20)};
    Field<QString> user_{FieldMeta(tr("User Name")).length(20)};
    Field<QString> password_{FieldMeta(tr("Password")).length(20)};
    Field<bool> autoPower_{tr("Auto power on")};
    Field<bool> autoDial_{tr("Auto Dial")};
    // The modem's power beside its box: unread until the receiver reports it; the user's once
    // switched.
    Field<bool> power_{FieldMeta(tr("Modem Power")).notRequired()};
    bool dialling_ = false;
    int requestedPower_ = -1;
    int direction_ = -1;
    int lastPower_ = 0;
    QX_MODEM_DIAL_STATUS_STRUCT lastDial_{};
    QX_MODEM_CSD_STATUS_STRUCT lastCsd_{};
    int busy_ = 0;
    QMetaObject::Connection statusSource_;
    // Page ticks; 0 when not running.
    int powerPoll_ = 0;
    int dialPoll_ = 0;
    int dialTimeout_ = 0;
    int powerTimer_ = 0;
};

}  // namespace Varnok
