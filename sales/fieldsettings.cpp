#include "sales/fieldsettings.h"

#include "core/globals.h"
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

std::optional<QString> textOrNothing(const vb::Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return std::nullopt;
    return v.toString();
}

QWidget* findControl(QWidget* form, const QString& name)
{
    const auto all = form->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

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

std::vector<FieldSetting> ReadFieldSettings(const QString& formName)
{
    std::vector<FieldSetting> rows;
    auto rs = core::gDB->OpenRecordset(QStringLiteral("SELECT * FROM FS WHERE Form = ? ORDER BY Control"), {vb::Variant(formName)});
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

void ApplyFieldSettings(QWidget* form, const QString& formName, QTabWidget* tabs)
{
    for (const FieldSetting& f : ReadFieldSettings(formName)) {
        const QString upper = f.control.toUpper();
        const QString value = f.value.value_or(QString());
        if (upper.startsWith(QLatin1String("SST"))) {
            const int tab = upper.right(1).toInt() - 1;
            if (tabs && tab >= 0 && tab < tabs->count())
                tabs->setTabText(tab, value);
            continue;
        }
        if (upper.startsWith(QLatin1String("ME"))) {
            form->setWindowTitle(value);
            if (upper == QLatin1String("ME"))
                continue;
        }
        QWidget* w = findControl(form, f.control);
        if (!w)
            continue;
        applyValue(w, upper.left(3), value);
        w->setProperty("tag", f.helpText.value_or(QString()));
        if (f.toolTip)
            w->setToolTip(QLatin1Char(' ') + *f.toolTip + QLatin1Char(' '));
        else if (f.helpText)
            w->setToolTip(QLatin1Char(' ') + *f.helpText + QLatin1Char(' '));
    }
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
    return letter.isNull() || QChar::fromLatin1(controlName[3]).toUpper() == letter;
}

void ClearSection(const OrderSettings& settings, OrderScreen& s, OrderState& st, const QString& section, bool keepTicket,
                  const QDate& today)
{
    const QChar letter = SectionLetter(section);
    auto selected = [letter](const char* name) { return InClearedSection(name, letter); };
    // The data-entry controls: text boxes and editable combos emptied, ticks cleared.
    const std::pair<const char*, QString*> texts[] = {
        {"txtLastSo", &s.txtLastSo},
        {"txtBCustRef", &s.txtBCustRef},
        {"txtBContactName", &s.txtBContactName},
        {"txtBCompany", &s.txtBCompany},
        {"txtBPostCode", &s.txtBPostCode},
        {"txtBAddress1", &s.txtBAddress1},
        {"cboBAddress2", &s.cboBAddress2},
        {"cboBAddress3", &s.cboBAddress3},
        {"txtBTelephone", &s.txtBTelephone},
        {"txtBMobile", &s.txtBMobile},
        {"txtBFax", &s.txtBFax},
        {"txtBAtoZ", &s.txtBAtoZ},
        {"txtBEmail", &s.txtBEmail},
        {"txtCustom", &s.txtCustom},
        {"txtBExchSO", &s.txtBExchSO},
        {"txtBSkip", &s.txtBSkip},
        {"txtCNotes", &s.txtCNotes},
        {"txtBNotes", &s.txtBNotes},
        {"txtDContactName", &s.txtDContactName},
        {"txtDCompany", &s.txtDCompany},
        {"txtDPostCode", &s.txtDPostCode},
        {"txtDAddress1", &s.txtDAddress1},
        {"txtDAddress2", &s.txtDAddress2},
        {"txtDAddress3", &s.txtDAddress3},
        {"txtDTelephone", &s.txtDTelephone},
        {"txtDMobile", &s.txtDMobile},
        {"txtDFax", &s.txtDFax},
        {"txtDAtoZ", &s.txtDAtoZ},
        {"txtDEmail", &s.txtDEmail},
        {"cboSType", &s.cboSType},
        {"txtSSrNo", &s.txtSSrNo},
        {"txtSOnRdPermit", &s.txtSOnRdPermit},
        {"cboSDispSite", &s.cboSDispSite},
        {"txtSDelTm", &s.txtSDelTm},
        {"cboSDelLorry", &s.cboSDelLorry},
        {"txtSColTm", &s.txtSColTm},
        {"cboSColLorry", &s.cboSColLorry},
        {"cboTareW", &s.cboTareW},
        {"txtSTWDesc", &s.txtSTWDesc},
        {"txtWDesc", &s.wasteDesc[0]},
        {"txtSFreeText", &s.txtSFreeText},
    };
    for (const auto& [name, text] : texts)
        if (selected(name))
            text->clear();
    const std::pair<const char*, core::DateBox*> dates[] = {
        {"txtSDelDt", &s.txtSDelDt},
        {"txtSColDt", &s.txtSColDt},
        {"txtPPaidDt", &s.txtPPaidDt},
    };
    for (const auto& [name, date] : dates)
        if (selected(name))
            *date = {};
    const std::pair<const char*, core::NumberBox*> numbers[] = {
        {"txtReq", &s.txtReq},
        {"txtSLaidenWeight", &s.txtSLaidenWeight},
        {"txtSTareWeight", &s.txtSTareWeight},
        {"txtSWasteWt", &s.txtSWasteWt},
        {"txtSW2Per", &s.txtSW2Per},
        {"txtSW3Per", &s.txtSW3Per},
        {"txtSW2Kg", &s.txtSW2Kg},
        {"txtSW3Kg", &s.txtSW3Kg},
        {"txtSWTot", &s.txtSWTot},
        {"txtPPaidAmount", &s.txtPPaidAmount},
        {"txtPNTot", &s.txtPNTot},
        {"txtPVTot", &s.txtPVTot},
        {"txtGTotal", &s.txtGTotal},
    };
    for (const auto& [name, number] : numbers)
        if (selected(name))
            *number = {};
    if (selected("txtBTicket") && !keepTicket)
        s.txtBTicket = 0;
    if (selected("cboSW")) {
        for (int i = 0; i < kWasteLines; ++i) {
            s.cboSW[i].clear();
            s.wasteDesc[i].clear();
        }
    }
    if (selected("cboPCd")) {
        s.priceLines = {};
        CalcOrderTotals(settings, s);
    }
    const std::pair<const char*, bool*> ticks[] = {
        {"chkBIsDelAdr", &s.chkBIsDelAdr},
        {"chkDDefault", &s.chkDDefault},
        {"chkSOnRoad", &s.chkSOnRoad},
        {"chkSDelSmlLorry", &s.chkSDelSmlLorry},
        {"chkPPaid", &s.chkPPaid},
        {"chkUpdCust", &s.chkUpdCust},
    };
    for (const auto& [name, tick] : ticks)
        if (selected(name))
            *tick = false;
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

    st.mbNewOrder = true;
    st.mbOrderLoaded = false;
    st.mLoadedStatus = 0;
    st.mLoadedPaidAmt = 0;
    st.mLoadedOnRoad = false;
    st.mLoadedTotal = 0;
    st.msLoadedStamp.clear();
    st.msSkipType.clear();
    st.miHirePeriod = 0;

    s.txtSDelDt = today;
    DefaultCollectionDate(settings, s, st);
    s.cboStatus = 0;
    s.cboPType = st.msDefPaymentType;
    s.cboPmtStatus = -1;
}

} // namespace sales
