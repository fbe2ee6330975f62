// The order form's field handling: what a field does when it gets the focus (help line, text
// selected), when Enter is pressed in it (on to the next field of the form's tab order, capitals
// in the reference and postcode boxes, the section-end flag) and when a key is released in it
// (F3 finds the customer, F10 and Esc run the first and sixth action buttons). The schedule
// dates' F5..F8 and the collection lorry's own key handling sit with their other handlers.
#include "sales/frmBilling.h"

#include "core/formhelpers.h"
#include "sales/formevents.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>

using namespace core;

namespace sales {

namespace {

// How a field takes the focus: which help text it shows, whether it hides the waste search list
// and whether its text is selected.
enum class Help {
    None, // not of the family: the help line stays as it is
    Tag, // the control's help text
    ToolTip, // its tooltip
    OwnText, // "Waste 1: " and its own text
    WasteCode, // cboSW(0): the description of waste 1; cboSW(1), cboSW(2): their tooltip
};
struct Focus {
    Help help = Help::None;
    bool hideSearch = false;
    bool select = false;
};
enum class Enter { None, Next, NextEndsSection, NextCapitals };
enum class Keys { None, All, NoFind };

const char* const kFocus = "fieldFocus";
const char* const kEnter = "fieldEnter";
const char* const kKeys = "fieldKeys";

void setRole(QWidget* w, Focus f, Enter e, Keys k)
{
    w->setProperty(kFocus, QVariant::fromValue(int(f.help) | (f.hideSearch ? 0x100 : 0) | (f.select ? 0x200 : 0)));
    w->setProperty(kEnter, int(e));
    w->setProperty(kKeys, int(k));
}

Focus focusOf(const QObject* w)
{
    const int v = w->property(kFocus).toInt();
    return {Help(v & 0xFF), (v & 0x100) != 0, (v & 0x200) != 0};
}

// The focus variants by name.
constexpr Focus G1{Help::Tag, false, true};
constexpr Focus G2{Help::Tag, false, false};
constexpr Focus G3{Help::Tag, true, false};
constexpr Focus G4{Help::Tag, true, true};
constexpr Focus G5{Help::ToolTip, false, false};
constexpr Focus G6{Help::ToolTip, true, false};
constexpr Focus G7{Help::ToolTip, true, true};
constexpr Focus G8{Help::OwnText, false, false};
constexpr Focus G9{Help::WasteCode, true, false};
constexpr Focus G0{};

// Home, then Shift+End, as typed after the focus change has been handled.
void selectText(QWidget* w)
{
    QPointer<QWidget> guard(w);
    QTimer::singleShot(0, w, [guard] {
        if (!guard || !guard->hasFocus())
            return;
        if (auto* e = qobject_cast<QLineEdit*>(guard.data())) {
            e->home(false);
            e->end(true);
        } else if (auto* c = qobject_cast<QComboBox*>(guard.data()); c && c->lineEdit()) {
            c->lineEdit()->home(false);
            c->lineEdit()->end(true);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(guard.data())) {
            QTextCursor cur = m->textCursor();
            cur.movePosition(QTextCursor::StartOfLine);
            cur.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
            m->setTextCursor(cur);
        }
    });
}

QString ownText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return QString();
}

} // namespace

void frmBilling::installFieldHandling()
{
    for (QLineEdit* w : {txtBTicket, txtBContactName, txtBCompany, txtBAddress1, txtBTelephone, txtBMobile, txtBExchSO,
                         txtDContactName, txtDCompany, txtDAddress1, txtDAddress2, txtDAddress3,
                         // The delivery twins of the billing boxes take the same handling.
                         txtDTelephone, txtDMobile, txtDFax, txtDEmail})
        setRole(w, G1, Enter::Next, Keys::All);
    for (QComboBox* w : {cboBAddress2, cboBAddress3, cboSDelLorry})
        setRole(w, G1, Enter::Next, Keys::All);
    for (QWidget* w : std::initializer_list<QWidget*>{txtBCustRef, txtBPostCode, txtDPostCode})
        setRole(w, G1, Enter::NextCapitals, Keys::All);
    for (QWidget* w : std::initializer_list<QWidget*>{txtBFax, txtBAtoZ, txtBEmail, txtDAtoZ})
        setRole(w, G1, Enter::NextEndsSection, Keys::All);
    for (QWidget* w : std::initializer_list<QWidget*>{chkBIsDelAdr, chkDDefault, chkPPaid})
        setRole(w, G2, Enter::Next, Keys::All);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdBFind, cmdBDupLastOrd, cmdBPrevOrd, cmdBExchange, cmdDPrevAdr})
        setRole(w, G2, Enter::None, Keys::None);
    for (QPushButton* b : cmdB)
        setRole(b, G2, Enter::None, Keys::None);
    setRole(txtCNotes, G1, Enter::None, Keys::All);
    setRole(txtBNotes, G4, Enter::None, Keys::All);
    setRole(cboSType, G4, Enter::Next, Keys::All);
    setRole(txtSSrNo, G7, Enter::Next, Keys::All);
    for (QWidget* w : std::initializer_list<QWidget*>{chkSOnRoad, chkSDelSmlLorry})
        setRole(w, G3, Enter::Next, Keys::All);
    for (QWidget* w : std::initializer_list<QWidget*>{txtSDelDt, txtSColDt, txtSDelTm, txtSColTm})
        setRole(w, G2, Enter::Next, Keys::All);
    setRole(cboSColLorry, G1, Enter::Next, Keys::All);
    for (QWidget* w : std::initializer_list<QWidget*>{txtSLaidenWeight, txtSTareWeight, txtSWasteWt, txtSW2Kg, txtSW3Kg})
        setRole(w, G5, Enter::Next, Keys::None);
    for (QWidget* w : std::initializer_list<QWidget*>{txtSW2Per, txtSW3Per})
        setRole(w, G6, Enter::Next, Keys::None);
    setRole(txtWDesc, G8, Enter::Next, Keys::None);
    for (QComboBox* w : cboSW)
        setRole(w, G9, Enter::Next, Keys::None);
    setRole(txtSFreeText, G4, Enter::NextEndsSection, Keys::All);
    setRole(txtPPaidDt, G2, Enter::Next, Keys::All);
    setRole(txtPPaidAmount, G0, Enter::Next, Keys::None);
    setRole(cboPType, G1, Enter::Next, Keys::NoFind);
    // The repeat tab's fields show their help text, without selecting it.
    for (QWidget* w : std::initializer_list<QWidget*>{
             optDaily, optWeekly, optMonthly, optYearly, optDlyEvryXDays, optDlyEveryWDay, txtDlyNoOfDays,
             txtWlyEveryXWeeks, chkWlyMon, chkWlyTue, chkWlyWed, chkWlyThu, chkWlyFri, chkWlySat, chkWlySun, optMlyDay,
             optMlyThe, txtMlyDayofMth, txtMlyNoOfMth, txtMlyTheNoOfMth, optYlyEvery, optYlyThe, cboYlyEveryMth,
             txtYlyMthDay, cboYlyTheDayNo, cboYlyDay, cboYlyTheMth, dtpStart, optNoEndDt, optRgeEndAfter, txtEndAfter,
             optEndBy, dtpEndBy})
        setRole(w, G2, Enter::None, Keys::None);

    // The other fields of the tab order have no handling of their own, but Enter still moves on
    // from every box and list (the multi-line notes keep Enter for their line breaks).
    for (QWidget* w : m_tabOrder) {
        if (!w->property(kEnter).isValid()) {
            const bool entry = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w);
            setRole(w, G0, entry ? Enter::Next : Enter::None, Keys::None);
        }
    }
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property(kEnter).isValid())
            w->installEventFilter(this);
}

bool frmBilling::fieldEvent(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->property(kEnter).isValid())
        return false;

    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        const Focus f = focusOf(w);
        if (f.hideSearch)
            HideWasteSearch();
        if (f.select) {
            selectText(w);
        } else if (auto* e = qobject_cast<QLineEdit*>(w); e && f.help != Help::None) {
            // No selection where the field does not ask for one (Tab would select all).
            QPointer<QLineEdit> guard(e);
            QTimer::singleShot(0, e, [guard] {
                if (guard)
                    guard->deselect();
            });
        }
        switch (f.help) {
        case Help::None:
            break;
        case Help::Tag:
            lblFieldHelp->setText(w->property("tag").toString());
            break;
        case Help::ToolTip:
            lblFieldHelp->setText(w->toolTip());
            break;
        case Help::OwnText:
            lblFieldHelp->setText(QStringLiteral("Waste 1: ") + ownText(w));
            break;
        case Help::WasteCode:
            lblFieldHelp->setText(w == cboSW[0] ? txtWDesc->text() : w->toolTip());
            break;
        }
        return false;
    }

    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto enter = Enter(w->property(kEnter).toInt());
        if (enter == Enter::None)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The section-end flag is up before the field's exit runs.
            if (enter == Enter::NextEndsSection)
                miEnterKey = 13;
            QPointer<QWidget> from(w);
            QMetaObject::invokeMethod(
                this,
                [this, from] {
                    if (from && from->hasFocus())
                        FocusField(NextField(from));
                },
                Qt::QueuedConnection);
            // Enter itself is spent: no line break, no default button.
            return true;
        }
        return enter == Enter::NextCapitals && RetypeAsCapital(w, key);
    }

    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto keys = Keys(w->property(kKeys).toInt());
        if (keys == Keys::None || key->isAutoRepeat())
            return false;
        const QString word = OrderKeyWord(key);
        // F10 and Esc run their buttons only as far as this user may press them.
        const auto run = [this](int index) {
            QPushButton* b = cmdB[size_t(index)];
            if (b->isEnabled() && !b->isHidden())
                b->click();
        };
        if (word == QLatin1String("CANCEL")) {
            run(5);
        } else if (word == QLatin1String("OK")) {
            run(0);
        } else if (word == QLatin1String("FIND")) {
            if (keys != Keys::NoFind)
                cmdBFind->click();
        }
        return false;
    }
    return false;
}

} // namespace sales
