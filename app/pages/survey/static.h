#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

#include "field.h"
#include "static_point_settings.h"
#include "widget.h"

class QAction;

namespace Ui {
class StaticMode;
}

namespace Varnok {

// Static recording of an old-protocol receiver: data-log mode, session, interval, mask, the
// antenna parameters of the point, start and stop, and the recording status.
class Static : public Widget {
    Q_OBJECT

public:
    static constexpr int kQueryMs = 4000;
    static constexpr int kSetMs = 2000;
    static constexpr int kStatusMs = 2000;

    explicit Static(QWidget* parent = nullptr);
    ~Static() override;

    void activate() override;
    void deactivate() override;
    bool hasSipAction() const override { return true; }

    // The memory text of a device record's memory code ("" for codes without one).
    static QString memoryText(int code);

signals:
    void command(const QString& page);

public slots:
    void sendCommand();
    void onSetTimeout();
    void setInfo();
    void onBegin();
    void onEnd();
    void onDeviceInfo();
    void onWorkingStatus(int status);
    void onCheckBoxAdvance(int state);
    void onStaticPointInfo();
    // The antenna as the point reports it: by its code, else by its type number; one on
    // neither list is shown by its code (or "Code N"), marked, and kept as reported.
    void showReportedAntenna(const StaticPointSettings& point);
    void onFileRecordStatus();

protected:
    void editorRules(bool on) override;

private:
    void on_comboBox_record_method_currentIndexChanged();
    void on_comboBox_record_period_currentIndexChanged();
    void on_comboBox_sample_gap_currentIndexChanged();
    void on_lineEdit_Point_textChanged();
    void on_comboBox_antenna_type_currentIndexChanged();
    void on_comboBox_survey_to_currentIndexChanged();
    void on_lineEdit_antenna_height_textChanged();
    void on_leMask_textChanged();
    void on_pbLoader_clicked();
    void clearFields();
    void setAntennaRowsVisible(bool on);
    // The point's rows are edited, and set, only with "Antenna Parameters" checked.
    void allowAntennaRows(bool on);
    bool antennaParameters() const;
    // Marks every field a Set cannot take (missing, or no number for the height) and names
    // each with its cause; none when there was none.
    QStringList markMissing();
    void showStatus();
    bool statusKnown() const { return recording_ == Recording::On || recording_ == Recording::Off; }

    std::unique_ptr<Ui::StaticMode> ui_;
    QAction* get_ = nullptr;
    QAction* set_ = nullptr;
    QAction* start_ = nullptr;
    QAction* stop_ = nullptr;
    Field<int> mode_{FieldMeta(tr("Data Log")).keepAsRead()};
    Field<int> session_{FieldMeta(tr("Data Log Session")).keepAsRead()};
    Field<int> interval_{FieldMeta(tr("Sample Interval")).keepAsRead()};
    Field<int> mask_{FieldMeta(tr("Elevation Mask")).limits(0, 90)};
    // The receiver keeps at most 32 name bytes, one per Latin-1 character; a longer name read
    // goes back whole.
    Field<QString> name_{FieldMeta(tr("Point Name")).length(32).keepAsRead()};
    Field<int> antenna_{FieldMeta(tr("Antenna Type"))};
    // Kept as the receiver's float, so an untouched height goes back bit for bit.
    Field<double> height_{FieldMeta(tr("Height"))};
    Field<int> surveyTo_{FieldMeta(tr("Survey To"))};
    // The status poll outlives the visit: the status keeps being asked while the page is hidden.
    int statusPoll_ = 0;
    // Whether the receiver records, as this visit knows it: asked on each visit; unknown when
    // the wait ended without a status answer (Start and Stop are then both offered).
    enum class Recording { Asked, Unknown, Off, On };
    Recording recording_ = Recording::Asked;
    // Antenna code to antenna type number.
    QHash<QString, int> antennaCodes_;
};

}  // namespace Varnok
