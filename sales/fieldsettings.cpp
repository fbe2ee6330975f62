/*
 * Reads the FS rows of one form and puts their captions, help texts and tooltips on the form's
 * widgets, which are matched by object name, and resets an order screen and its form state to a
 * new order. ReadFieldSettings feeds ApplyFieldSettings, and applyValue picks the setter from the
 * first three letters of the control name. ClearSection walks OrderColumns and copies each
 * selected control's field from a default-constructed OrderScreen. It then clears the order's
 * labels, resets OrderState and puts back the new-order defaults, in that order.
 */
#include "sales/fieldsettings.h"

#include "db/db.h"
#include "sales/pricing.h"
#include "sales/schedule.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWidget>

namespace sales {

namespace {

// Null and Empty values both become nullopt, so callers test the optional rather than the text;
// any other value is converted with toString.
std::optional<QString> textOrNothing(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return std::nullopt;
    return v.toString();
}

// A linear search over every descendant widget that returns the first whose objectName matches
// without regard to case. With two controls of the same name, the one findChildren lists first
// wins; with none, nullptr.
QWidget* findControl(QWidget* form, const QString& name)
{
    const auto all = form->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// The prefix selects both the widget class expected and the setter used. A widget of another
// class, or a prefix not listed here, is left untouched. For TXT a single-line box is tried before
// a several-line one.
void applyValue(QWidget* w, const QString& prefix, const QString& value)
{
    if (prefix == QLatin1String("LBL")) {
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(value);
    } else if (prefix == QLatin1String("TXT")) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(value);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(value);
    } else if (prefix == QLatin1String("CMD") || prefix == QLatin1String("CHK") || prefix == QLatin1String("OPT")) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(value);
    } else if (prefix == QLatin1String("FRA")) {
        if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(value);
    }
}

} // namespace

std::vector<FieldSetting> ReadFieldSettings(db::Database& d, const QString& formName)
{
    std::vector<FieldSetting> rows;
    // The rows come back sorted by Control. Each row's Control is read as text, and the other
    // three columns go through textOrNothing.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM FS WHERE Form = ? ORDER BY Control"), {vb::Variant(formName)});
    for (; !rs->Eof(); rs->MoveNext()) {
        FieldSetting f;
        f.control = (*rs)["Control"].Value().toString();
        f.value = textOrNothing((*rs)["Value"].Value());
        f.helpText = textOrNothing((*rs)["HelpText"].Value());
        f.toolTip = textOrNothing((*rs)["ToolTip"].Value());
        rows.push_back(f);
    }
    return rows;
}

void ApplyFieldSettings(db::Database& d, QWidget* form, const QString& formName, QTabWidget* tabs)
{
    for (const FieldSetting& f : ReadFieldSettings(d, formName)) {
        // Names are compared in upper case from here on, so the stored case of a control name does
        // not matter for the prefix tests; findControl gets the name as stored.
        const QString upper = f.control.toUpper();
        const QString value = f.value.value_or(QString());
        if (upper.startsWith(QLatin1String("SST"))) {
            // The last character is a one-based tab number: "SST3" sets tab index 2. A non-digit
            // makes toInt return 0, giving -1, so that row is skipped, as is an index beyond the
            // tabs or any SST row when tabs is null.
            const int tab = upper.right(1).toInt() - 1;
            if (tabs && tab >= 0 && tab < tabs->count())
                tabs->setTabText(tab, value);
            continue;
        }
        // Any name starting ME sets the window title. Only the exact "ME" stops here; a longer
        // name starting ME still goes on to be looked up as a control.
        if (upper.startsWith(QLatin1String("ME"))) {
            form->setWindowTitle(value);
            if (upper == QLatin1String("ME"))
                continue;
        }
        QWidget* w = findControl(form, f.control);
        if (!w)
            continue;
        // Passes the upper-case prefix, so "lblX" and "LBLX" are treated alike.
        applyValue(w, upper.left(3), value);
        // The tag is overwritten on every matched row, with an empty string when the row has no
        // help text; the chkSWT pass below relies on that.
        w->setProperty("tag", f.helpText.value_or(QString()));
        if (f.toolTip)
            w->setToolTip(QLatin1Char(' ') + *f.toolTip + QLatin1Char(' '));
        else if (f.helpText)
            w->setToolTip(QLatin1Char(' ') + *f.helpText + QLatin1Char(' '));
    }
    // Runs only after every row has been applied. A chkSWT control whose tag is still empty is
    // hidden, whether no row named it or a row named it without help text.
    const auto all = form->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->objectName().startsWith(QLatin1String("chkSWT"), Qt::CaseInsensitive) && w->property("tag").toString().isEmpty())
            w->hide();
}

QChar SectionLetter(const QString& section)
{
    if (section == QLatin1String("BIL"))
        return QLatin1Char('B');
    if (section == QLatin1String("DEL"))
        return QLatin1Char('D');
    if (section == QLatin1String("SKI"))
        return QLatin1Char('S');
    if (section == QLatin1String("PAY"))
        return QLatin1Char('P');
    return QChar();
}

bool InClearedSection(const char* controlName, QChar letter)
{
    // Reads controlName[3] unchecked, so every name passed must have at least four characters.
    // "txtBTicket" with letter 'B' is selected, and with 'D' it is not; with QChar() every name is
    // selected.
    return letter.isNull() || QChar::fromLatin1(controlName[3]).toUpper() == letter;
}

void ClearSection(const OrderSettings& settings, OrderScreen& s, OrderState& st, const QString& section, bool keepTicket,
                  const QDate& today)
{
    const QChar letter = SectionLetter(section);
    auto selected = [letter](const char* name) { return InClearedSection(name, letter); };
    // The data-entry fields of the section (every declared control but the labels) go back to
    // what a new order holds; the ticket and the price band have their own rules.
    static const OrderScreen fresh;
    // Each declared column with a control in the section is reset from fresh, the default
    // OrderScreen that is built on the first call and then shared by every call.
    for (const core::RecordColumn<OrderScreen>& c : OrderColumns()) {
        // Skips columns without a control, controls outside the section, and labels (matched on a
        // lower-case "lbl"); the label loop below empties the labels in every case.
        if (!c.control || !selected(c.control) || QLatin1String(c.control).startsWith(QLatin1String("lbl")))
            continue;
        if (qstrcmp(c.control, "txtBTicket") == 0 || qstrcmp(c.control, "cboPrBand") == 0)
            continue;
        core::CopyField(s, fresh, c);
    }
    // The ticket is zeroed only when its section is being cleared and keepTicket is false;
    // otherwise it keeps its value.
    if (selected("txtBTicket") && !keepTicket)
        s.txtBTicket = 0;
    if (selected("cboSW"))
        s.wasteDesc = {};
    // Totals are worked out again only when the price-code section is cleared, after the copy loop
    // has already reset the price lines.
    if (selected("cboPCd"))
        CalcOrderTotals(settings, s);
    if (letter.isNull()) {
        // The price band list keeps a choice, but a new order starts on band A; the customer's
        // account panel and postcodes go with the customer.
        s.cboPrBand = QStringLiteral("A");
        s.lblBPostCodeDisp.clear();
        s.lblDPostCodeDisp.clear();
        s.lblLicenseNo.clear();
        s.lblACType = QStringLiteral("CASH ACCOUNT");
        s.lblOnHold = false;
    }

    // The order's labels, whatever the section.
    for (QString* label : {&s.lblSSkipInfo, &s.lblUpdCre, &s.lblDaysOut, &s.lblPCredLimit, &s.lblPBalance,
                           &s.lblPNomCode, &s.lblPInvNo, &s.lblPInvDate, &s.lblBSlDist, &s.lblGDest,
                           &s.lblDSlDist, &s.lblDGDest})
        label->clear();

    // The loaded-order state is forgotten whatever the section, so after any clear the form treats
    // the screen as a new, unsaved order.
    st.mbNewOrder = true;
    st.mbOrderLoaded = false;
    st.mLoadedStatus = 0;
    st.mLoadedPaidAmt = 0;
    st.mLoadedOnRoad = false;
    st.mLoadedTotal = 0;
    st.msLoadedStamp.clear();
    st.loadedTicket = 0;
    st.msSkipType.clear();
    st.miHirePeriod = 0;
    st.mbPmtTypePicked = false;
    st.shownOrder.reset();
    st.shownCustomer.reset();

    // DefaultCollectionDate runs only after today has been placed in the delivery date, and the
    // payment type comes from the default held in st.
    s.txtSDelDt = today;
    DefaultCollectionDate(settings, s, st);
    s.cboStatus = 0;
    s.cboPType = st.msDefPaymentType;
    s.cboPmtStatus = -1;
}

} // namespace sales
