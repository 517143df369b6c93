#pragma once

#include <vector>

#include "base_position_list.h"
#include "field.h"
#include "widget.h"

class QAction;
namespace Ui {
class BasePositionListWidgetClass;
}

namespace Varnok {

// The receiver's stored base positions: reload, delete one, clear.
class BasePositionListWidget : public Widget {
    Q_OBJECT

public:
    static constexpr int kQueryMs = 3000;
    static constexpr int kRemoveMs = 2000;
    static constexpr int kClearMs = 3000;

    explicit BasePositionListWidget(QWidget* parent = nullptr);
    ~BasePositionListWidget() override;

    void activate() override;
    void deactivate() override;
    bool hasBackAction() const override { return true; }

public slots:
    void onQueryList();
    void onRemove();
    void onClearList();
    void onPosList();

protected:
    void editorRules(bool on) override;

private:
    // Waits ms for the list after a request; a remove or clear that got no list asks once more.
    template <class Send>
    void waitForList(int ms, bool askAgain, Send&& send);
    void notSent();
    // An edit the session took: its outcome is told once the receiver has answered.
    void confirmEdit(bool taken, int ms);
    // The list did not come in its time: said under the table; Delete and Clear stay off.
    void listNotRead();

    Ui::BasePositionListWidgetClass* ui_;
    // The list's answer while the page is shown, also after a wait ended.
    QMetaObject::Connection lateList_;
    QAction* get_;
    QAction* remove_;
    QAction* clear_;
    // The list as read in this visit: only a read one lets Delete and Clear name its rows.
    Field<std::vector<BasePosition>> list_{FieldMeta(tr("Base positions")).notRequired()};
};

}  // namespace Varnok
