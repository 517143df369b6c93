#pragma once

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

#include "field.h"
#include "widget.h"

class QLineEdit;

namespace Ui {
class InlayNet_Widget;
}

namespace Varnok {

// The four dial-up texts of an old-protocol receiver's GPRS module.
class InlayNet_Widget : public Widget {
    Q_OBJECT

public:
    explicit InlayNet_Widget(QWidget* parent = nullptr);
    ~InlayNet_Widget() override;

    QLineEdit* apn() const;
    QLineEdit* dialNumber() const;
    QLineEdit* userName() const;
    QLineEdit* password() const;
    int totalLimit() const { return total_; }

    // Ties the four texts to their editors, listed with the page that asks for them.
    void bindFields(Widget* page);
    // The receiver's four texts (APN, dial number, user name, password), shown whole; a text
    // keep names (one the user set while the query was out) stays as it is.
    void showRead(const QStringList& values,
                  const std::function<bool(const FieldBase&)>& keep = nullptr);
    // Before a new reading: the editors take their configured lengths again.
    void restoreLimits();
    // What a Set writes of each text (APN, dial number, user name, password); valid only after
    // checkInput returned 1.
    QString toWrite(int field) const;

    // 1 valid; 0 a missing or unstorable text (marked, message shown); -1 a text too long
    // for its field or too long in all (message shown).
    int checkInput();

private:
    void on_lineEdit_APN_textChanged();
    void on_lineEdit_serverNum_textChanged();
    static constexpr int kFields = 4;
    QLineEdit* editor(int field) const;
    Field<QString>& field(int index);
    const Field<QString>& field(int index) const;
    bool edited(int index) const { return field(index).edited().has_value(); }

    // The configured editor lengths (APN, dial number, user name, password) and their total.
    struct Limits {
        std::array<int, kFields> text{};
        int total = 48;
    };
    static Limits readLimits();
    static FieldMeta textMeta(const QString& label, int length);

    std::unique_ptr<Ui::InlayNet_Widget> ui_;
    const Limits limits_ = readLimits();
    const int total_ = limits_.total;
    // Untouched, a text goes back as the receiver sent it, even past its editor's length.
    Field<QString> apn_{textMeta(tr("APN"), limits_.text[0])};
    Field<QString> dial_{textMeta(tr("Dial Number"), limits_.text[1])};
    Field<QString> user_{textMeta(tr("User Name"), limits_.text[2])};
    Field<QString> password_{textMeta(tr("Password"), limits_.text[3])};
};

// "WirelessConfig" of old-protocol receivers: reads and sets APN, dial number, user name and
// password.
class InlayNet : public Widget {
    Q_OBJECT

public:
    static constexpr int kQueryTimeoutMs = 3000;
    static constexpr int kSetPauseMs = 1000;

    explicit InlayNet(QWidget* parent = nullptr);
    ~InlayNet() override;

    void activate() override;
    void deactivate() override;
    bool hasSipAction() const override { return true; }
    bool hasBackAction() const override { return true; }

    InlayNet_Widget* form() const { return form_; }

    static Widget* make(QWidget* parent) { return new InlayNet(parent); }

public slots:
    void sendCommand();
    void setInfo();
    void onSetTimeout();
    void onWirelessParamters();

protected:
    void editorRules(bool enabled) override;

private:
    InlayNet_Widget* form_ = nullptr;
    QAction* get_ = nullptr;
    QAction* set_ = nullptr;
};

}  // namespace Varnok
