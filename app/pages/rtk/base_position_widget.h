#pragma once

#include "angle_edits.h"
#include "field.h"
#include "position_fetch.h"
#include "widget.h"

class QAction;
namespace Ui {
class BasePositionWidgetClass;
}

namespace Varnok {

// The auto-base distance, and the base positions added to the receiver's list: typed, or the
// receiver's current position.
class BasePositionWidget : public Widget {
    Q_OBJECT

public:
    enum Mode { Distance, FixedPosition };
    // The soft keys' data.
    enum KeyData { QueryDistance = 0, SetDistance = 1, ShowList = 2, AddPosition = 3 };

    static constexpr int kDistanceMs = 2000;
    static constexpr int kSetMs = 3000;
    static constexpr double kMaxDistance = 65535;

    explicit BasePositionWidget(QWidget* parent = nullptr);
    ~BasePositionWidget() override;

    void activate() override;
    void deactivate() override;
    bool hasSipAction() const override { return true; }
    bool hasBackAction() const override { return true; }

    void setMode(Mode mode);
    Mode mode() const { return mode_; }

signals:
    void command(const QString& page);

public slots:
    void onGet();
    void onSet();
    void onQueryPos();
    void onPos();

protected:
    void editorRules(bool on) override;

private:
    void on_rbDist_clicked(bool);
    void on_rbFixPos_clicked(bool);
    void on_leH_textChanged();
    void on_leBD_textChanged();
    void on_leBF_textChanged();
    void on_leBM_textChanged();
    void on_leLD_textChanged();
    void on_leLF_textChanged();
    void on_leLM_textChanged();
    void queryDistance();
    void setDistance();
    void addPosition();
    bool refusePosition();
    // The page's own words for an empty or invalid entry, and for one out of range.
    RefusalBox invalidBox() const;
    RefusalBox outOfRangeBox() const;

    Ui::BasePositionWidgetClass* ui_;
    AngleEdits latitude_;
    AngleEdits longitude_;
    QAction* first_;
    QAction* second_;
    Mode mode_ = Distance;
    bool editorsOn_ = true;
    Field<double> distance_{FieldMeta(tr("Distance")).limits(0, kMaxDistance)};
    // The position editors start at "0" defaults, neither read nor typed: Add waits for the
    // user's position or the current one. The page's own checks refuse what was typed.
    Field<double> height_{FieldMeta(tr("H")).limits(-1e6, 1e6).withDecimals(5).notRequired()};
    PositionFetch position_;
};

}  // namespace Varnok
