#pragma once

#include <QByteArray>

#include <memory>

#include "field.h"
#include "widget.h"

class QAction;

namespace Ui {
class InternalRecordWidgetClass;
}

namespace Varnok {

// Internal file recording of a new-protocol receiver: session minutes, interval, mask and
// "Auto Open"; start, stop and the recording status, polled while the page is shown.
class InternalRecordWidget : public Widget {
    Q_OBJECT

public:
    static constexpr int kQueryMs = 4000;
    static constexpr int kSetMs = 2000;
    static constexpr int kStatusMs = 2500;

    explicit InternalRecordWidget(QWidget* parent = nullptr);
    ~InternalRecordWidget() override;

    void activate() override;
    void deactivate() override;
    void setEditorsEnabled(bool on) override;
    bool hasSipAction() const override { return true; }

    static QString statusText(int status);

public slots:
    void onQueryInfo();
    void onSetInfo();
    void onStartSample();
    void onStopSample();
    void onFileRecordStatus();
    void onFileRecordParam();

private:
    void on_leDataLogSession_textChanged();
    void on_cbInterval_currentIndexChanged();
    void on_leMask_textChanged();
    bool isSetting() const { return confirmingSet(); }

    std::unique_ptr<Ui::InternalRecordWidgetClass> ui_;
    QAction* get_ = nullptr;
    QAction* set_ = nullptr;
    QAction* start_ = nullptr;
    QAction* stop_ = nullptr;
    int recordingStatus_ = 2;
    Field<double> session_{FieldMeta(tr("Data Log Session")).limits(10, 1440)};
    Field<int> interval_{FieldMeta(tr("Sample Interval"))};
    Field<int> mask_{FieldMeta(tr("Elevation Mask")).limits(0, 90)};
    Field<bool> autoOpen_{FieldMeta(tr("Auto Open"))};
    // The receiver's whole parameter record as read: a Set writes it back with the session
    // and interval changed, so it must have been read.
    Field<QByteArray> record_{FieldMeta(tr("Recording parameters"))};
    int statusPoll_ = 0;
};

}  // namespace Varnok
