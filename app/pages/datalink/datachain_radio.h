#pragma once

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "device_manager.h"
#include "field.h"
#include "link_fields.h"
#include "radio_channels_config.h"
#include "satel_baudrate_config.h"
#include "widget.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace Ui {
class DataChain_Radio;
}

namespace Varnok {

// The internal UHF radio panel of the old-protocol data link page. Which rows it shows, what
// it asks and what its Set writes follow the radio's capability record; frequencies sit on
// the radio's channel grid. It keeps the radio's call sign for the call sign page.
class DataChain_Radio : public Widget {
    Q_OBJECT

public:
    explicit DataChain_Radio(QWidget* parent = nullptr);
    ~DataChain_Radio() override;

    void clearEditors();
    // Readies the rows and lists for a query from the radio's capability record and gives
    // the answers to wait for; none when the record asks nothing (completeQuery then).
    std::optional<Query> prepareQuery(int timeoutMs);
    // Sends the questions prepareQuery listens for; the first refusal is what the page says.
    RequestResult queryInfo();
    // Every answer is in, or the time is up: the channel list (once it came) and the frequency
    // are shown, a line names each answer that did not come; gotData().
    // notCame: the answers the time-out found missing.
    void completeQuery(const QStringList& notCame = QStringList());
    // The frequency the data link mode answer brought, as the hub sent it; none before it.
    void setModeFrequency(std::optional<double> mhz) { modeFrequency_ = mhz; }
    // 1 valid; 0 a missing value (marked, and named in missing); -1 a bad value (message
    // shown).
    int checkInput(QStringList* missing);
    RequestResult setInfo();
    // The transmit mode the data link answer reported: its protocol as read; 0 (network) has
    // the user switching to the radio, whose first protocol is then the user's choice; below
    // 0 none was read.
    void selectProtocol(int mode);

    // The kept call sign; valid once read from the radio or handed back by Ok.
    Radio_Callsign callsign() const { return callsign_.toWrite().value_or(Radio_Callsign{}); }
    bool callsignValid() const { return callsign_.writable().has_value(); }
    // The receiver's call sign was longer than the record holds.
    bool callsignCut() const { return callsign_.readCut(); }
    void setCallsign(const Radio_Callsign& callsign, bool valid);
    bool inSetting() const { return inSetting_; }
    void setInSetting(bool on) { inSetting_ = on; }
    QPushButton* callsignButton() const;
    Ui::DataChain_Radio* form() const { return ui_.get(); }
    double currentStep() const { return step_; }

    // MHz of one count of the radio's channel list; 0 while its type or the spacing the radio
    // counts in is not known.
    double channelUnit() const;
    // The radio said its type: its band and channel step are known.
    static bool radioKnown();
    // Why nothing can be set while the radio's type is not known, and what to do.
    static QString unknownTypeNote();

signals:
    void gotData();
    // The frequency was asked again once the spacing was known; the page tells a refusal.
    void frequencyAsked(RequestResult result);

public slots:
    void onRadioFreqStep(int folded);
    // The spacing answer on its row: a code no item carries is offered and kept as read.
    void showSpacing(int folded);
    void onRadioCallsign();
    void onProtocolChanged(int index);
    void onStepAndProChanged();
    void onFreqStepChanged(int index);
    void onChannelTypeChanged(int index);
    void onChannelChanged(int index);
    void onFreqChanged(double f);
    void updateChannelTypeByFreq(double f);

protected:
    void editorRules(bool enabled) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void on_comboBox_sendPower_currentIndexChanged();
    // A code as the radio sent it into its field, with an item of its own when no item
    // carries it (shown as read and marked).
    void takeCode(Field<int>& field, QComboBox* box, int code);
    void markReadCodes();
    void onRadioFec(bool on);
    // The line naming the answers this query asked for that did not come, and an air baud
    // the radio never reports.
    void showNotAnswered(const QStringList& notCame);
    // The radio takes an air baud but never tells its own, and none is chosen.
    bool baudNeverReported() const;
    // How the line names the channel list and the channel uses.
    static QString channelsName();
    static QString usesName();
    // The store's rate for the radio's spacing and the protocol shown; -1 for none.
    int usualBaud();
    void showFecUnknown();
    // The frequency asked again after the spacing; false for an answer asked before it.
    bool onRadioFreq(double mhz);
    void applySpacing(int value);
    void applyChannel();
    void enableFrequencyFor(int channel);
    int findChannel(double f) const;
    int spacingValue() const;
    // The baud follows the spacing and protocol (a radio with a spacing setting and a baud
    // list to choose from); the store's baud for those shown, -1 for none.
    bool followsBaud() const;
    int storeBaud();
    void snapEditor();
    void showFrequency(double f);

    std::unique_ptr<Ui::DataChain_Radio> ui_;
    RadioChannelsConfig channels_;
    SatelBaudrateConfig bauds_;
    std::vector<double> channelFreqs_;
    // Each channel's use as this query read it; none where the radio does not report them.
    std::vector<int> channelTypes_;
    // What the radio's capability word offers, taken at each query.
    LinkFields::RadioCaps caps_;
    // The radio keeps a channel table: taken at each query.
    bool channelV2_ = false;
    // Back from the call sign page through Ok: the values on screen stay for the next Set.
    bool inSetting_ = false;
    // Written only once the radio answered or the user chose.
    Field<int> protocol_;
    Field<int> power_;
    Field<int> baud_;
    Field<int> sensitivity_;
    Field<bool> fec_;
    // The spacing as the radio reported it (20 kHz has no item), and the frequency: leaving
    // the editor snaps only another value than the one read.
    Field<int> spacing_;
    Field<double> frequency_;
    // This query's spacing answer came, and the frequency read after it: each counts once,
    // whether it filled its row or found the user's edit there (so not the fields' own state).
    bool spacingAnswered_ = false;
    bool frequencyAnswered_ = false;
    // The spacing as the hub sent it (folded to a listed one); -1 until this query's came.
    int readSpacing_ = -1;
    std::optional<double> modeFrequency_;
    // Unread until the radio answers; edited once the call sign page hands one back. A call
    // sign sent longer than the record holds is read cut: shown, never written back.
    Field<Radio_Callsign> callsign_{FieldMeta(tr("Call Sign"))
                                        .length(static_cast<int>(sizeof(Radio_Callsign::text)))
                                        .notRequired()};
    double step_ = 0;
    // The radio's own frequency, or the one the user typed on channel 0; 0 when none is
    // known. Channel 0 shows it rather than its list entry.
    double freeFreq_ = 0;
};

}  // namespace Varnok
