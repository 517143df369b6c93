#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BVParse/Em_NewRecords.h"
#include "field.h"
#include "request_result.h"
#include "widget.h"

class QCheckBox;
class QComboBox;

namespace Ui {
class RadioWidgetClass;
}

namespace Varnok {

using Brevan2011::BVParse::QX_RADIO_CALLSIGN_STRUCT;

// The internal UHF radio panel of new-protocol receivers, a child of the data link page. It
// switches the radio on or off with a 10 s check, reads the radio's settings into RadioConfig
// and builds its editors from what the module supports, and sends them in one batch.
class RadioWidget : public Widget {
    Q_OBJECT

public:
    static constexpr int kQueryMs = 5000;
    static constexpr int kPollMs = 1000;
    static constexpr int kSwitchMs = 10000;
    static constexpr int kSetMs = 8000;

    explicit RadioWidget(QWidget* parent = nullptr);
    ~RadioWidget() override;

    void clearValues();
    // Checks and sends the settings as one request. Nothing when a check refused them (the
    // panel said why); otherwise what the session made of the request, for the page to tell.
    std::optional<RequestResult> applySettings();
    // The record edited on the call sign page; the next set sends it.
    void setCallSign(const QX_RADIO_CALLSIGN_STRUCT& record);
    void activate() override;
    void deactivate() override;
    bool hasSipAction() const override { return true; }
    bool hasBackAction() const override { return true; }

    void queryPowerStatus();
    // Switches the radio and asks its power status as one request; false when refused.
    bool switchPower(bool on);
    void setSettingsEnabled(bool on);
    void refresh();

    Ui::RadioWidgetClass* form() const { return ui_.get(); }
    const std::vector<double>& channels() const { return channels_; }
    bool callSignKnown() const { return callSign_.writable().has_value(); }
    // The receiver's call sign was longer than the record holds.
    bool callSignCut() const { return callSign_.readCut(); }
    // The call sign read or handed back; empty when neither.
    QX_RADIO_CALLSIGN_STRUCT callSignRecord() const {
        return callSign_.toWrite().value_or(QX_RADIO_CALLSIGN_STRUCT{});
    }
    bool anyTimerRunning() const;
    bool polling() const { return isTicking(pollTick_); }
    bool switching() const { return isTicking(switchTick_); }
    bool setting() const { return confirmingSet(); }
    int runningOperations() const { return running_; }

signals:
    void busy(bool on);
    void powerOn(bool on);
    void callSign(int state, int interval, const QString& text);

public slots:
    void onRadioPowerStatus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void editorRules(bool enabled) override;
    // The window is held while a Set is out, through the busy count.
    void holdForSet(bool on) override;

private:
    void on_cbPowerOn_stateChanged(int state);
    void on_cbPowerOn_clicked(bool checked);
    void on_cbChannel_currentIndexChanged(int index);
    void on_sbFreq_valueChanged(double value);
    void on_cbType_currentIndexChanged(int index);
    void on_cbProtocol_currentIndexChanged(int index);
    void on_cbSpacing_currentIndexChanged(int index);
    void on_pbCallSign_clicked();
    void on_cbBaud_currentIndexChanged(int index);
    void on_cbPower_currentIndexChanged(int index);
    void on_cbSen_currentIndexChanged(int index);

    void initForm();
    void joinPowerStatus(bool on);
    void startQuery(bool withPowerStatus);
    void onRadioCallSign();
    void switchChecked(bool wantedOn);
    // The power box: not known until the radio reports on or off.
    void showPowerUnknown();
    void showPower(bool on);
    bool powerShownOn() const;
    void sayWhySettingsOff();
    void showRadioValues();
    void showRange(double lower, double upper);
    void fillTypes();
    void fillProtocols();
    void fillSpacings();
    void fillBauds();
    void fillPowers();
    void fillChannels(int band);
    // The baud list for the protocol and spacing shown; byUser when the user's choice of
    // either rebuilt it (a single rate is then the user's too).
    void updateBauds(bool byUser);
    // The rate can be written: the module offers a choice and is not of type 5.
    bool baudSettable() const;
    // A rate read that cannot be set and the box cannot show: one line under it, or none.
    void sayWhyBaudUnshown();
    // A code no item names gets an item of its own, which carries it: by its code, or as
    // shown gives it.
    void offerReadCode(const Field<int>& field, QComboBox* box, const QString& what,
                       const std::function<QString(int)>& shown = {});
    // The frequency shown is the one read, outside the module's band: the calm mark and a tip.
    void markKeptOutside();
    // The FEC box follows the protocol shown.
    void showFecFor(int protocol);
    // Partly checked: not read this visit, neither on nor off.
    void showUnknownIfUnread(const Field<bool>& field, QCheckBox* box);
    void finishList(Field<int>& field, QComboBox* box, int supportIndex);
    // The channel and the lock follow a frequency shown.
    void followFrequency(double value);
    // True when the settings can go; otherwise the panel has said why.
    bool checkInput();
    void showFrequency(double mhz);
    bool outsideBand(double mhz) const;
    double channelSpacing() const;
    void snapFrequency();
    void begin();
    void end();
    void stop(int& tick);
    int band() const;

    std::unique_ptr<Ui::RadioWidgetClass> ui_;
    // Ticks of the status poll, the power switch's check and the set's pause (0: none).
    int pollTick_ = 0;
    int switchTick_ = 0;
    // Busy operations (query, switch, set); the page is told when the first begins and the
    // last ends.
    int running_ = 0;
    std::vector<double> channels_;
    int powerStatus_ = 0;
    // Unread until the radio answers; edited once the call sign page hands one back. A call
    // sign sent longer than the record holds is read cut: shown, never written back.
    Field<QX_RADIO_CALLSIGN_STRUCT> callSign_{
        FieldMeta(tr("Call Sign"))
            .length(static_cast<int>(sizeof(QX_RADIO_CALLSIGN_STRUCT::text) - 1))
            .notRequired()};
    // What this visit read (each answer straight into its field) or the user set. An item
    // that did not answer stays unread: a capability file's value is never shown or written
    // for it.
    Field<int> protocol_{FieldMeta(tr("Protocol"))};
    Field<int> spacing_{FieldMeta(tr("Spacing"))};
    Field<int> baud_{FieldMeta(tr("OTA Baud"))};
    Field<int> power_{FieldMeta(tr("Power"))};
    Field<int> sensitivity_{FieldMeta(tr("Sensitivity"))};
    Field<bool> fec_{FieldMeta(tr("FEC")).notRequired()};
    Field<bool> autoPower_{FieldMeta(tr("Auto Power on")).notRequired()};
    // Shown through the channel rules rather than bound to the spin box: a channel chosen or
    // a value typed is the user's edit.
    Field<double> frequency_{FieldMeta(tr("Frequency"))};
    // The one channel 0 stands for (the reported frequency, or what the user typed on it);
    // 0 when none.
    double freeFreq_ = 0;
};

}  // namespace Varnok
