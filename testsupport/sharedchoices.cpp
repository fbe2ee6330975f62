/*
 * Runs each form through four races against a second connection to the same company database. For
 * every case the form's starting #Global settings are written, the form is opened as the active
 * window and typed into for that case, and only then does the other connection store its own X, so
 * the form saves over a newer value. The save runs under scripted modal boxes that expect the
 * stale-save question only when X was typed here. Afterwards the stored settings, the shown X and
 * the form's visibility are checked, and the form is deleted before the next case.
 */
#include "testsupport/sharedchoices.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

namespace {

QString stored(const char* key)
{
    const auto row = core::gDB->Row(QStringLiteral("SELECT Opts FROM Opts WHERE Stn = '#Global' AND Form = ?"),
                                    {QString::fromLatin1(key)});
    return row ? row->Text(QStringLiteral("Opts")) : QStringLiteral("<none>");
}

} // namespace

void RaceSharedChoices(const QString& otherConnection, const std::vector<SharedChoices>& forms)
{
    // Opened once and shared by every form and case, and closed only after all of them.
    std::shared_ptr<db::Database> other = db::Database::Open(otherConnection);
    enum class Here { Nothing, OtherChoice, SameChoiceEnter, SameChoiceYes };
    // Indexed by int(here), so its order must follow the enum's.
    const char* const names[] = {"nothing changed here", "Y changed here", "X changed here too, Enter", "X changed here too, Yes"};
    for (const SharedChoices& f : forms) {
        for (const Here here : {Here::Nothing, Here::OtherChoice, Here::SameChoiceEnter, Here::SameChoiceYes}) {
            SCOPED_TRACE(std::string(f.name) + ": " + names[int(here)]);
            // Rewritten before each case, so a value saved in an earlier case cannot carry into
            // this one.
            for (const SharedSetting& s : f.stored)
                core::SetOpt(*core::gDB, QStringLiteral("#Global"), QString::fromLatin1(s.key), s.value);
            QPointer<QWidget> form = f.open();
            showActive(form);
            const bool same = here == Here::SameChoiceEnter || here == Here::SameChoiceYes;
            if (here == Here::OtherChoice)
                f.typeY(form);
            if (same)
                f.typeX(form);
            // Meanwhile another station stores its own choice.
            core::SetOpt(*other, QStringLiteral("#Global"), QString::fromLatin1(f.elsewhere.key), f.elsewhere.value);
            // Taken after the other station's write, so in the refused cases the check below shows
            // the save added nothing over it.
            std::vector<QString> before;
            for (const SharedSetting& s : f.stored)
                before.push_back(stored(s.key));
            {
                ui::ScriptedModals modals;
                // At Enter the box is answered No, its default button, and at Yes with Yes; the
                // other cases expect no question, only what alsoShown adds.
                if (same)
                    modals.expectMsg(core::ChangedElsewhereMessage(f.nameOfX), here == Here::SameChoiceEnter ? ui::vbNo : ui::vbYes, f.title,
                                     ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
                else if (f.alsoShown)
                    f.alsoShown(modals);
                f.save(form);
                // Checked inside the block, while the ScriptedModals object still exists.
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            // The QPointer goes null if the save deleted the form, and the checks below need it
            // alive.
            ASSERT_FALSE(form.isNull());
            if (same) {
                // Nothing stored: the other station's choice stands; the form stays open, as typed
                // at Enter, showing the stored choice at Yes.
                for (size_t i = 0; i < f.stored.size(); ++i)
                    EXPECT_EQ(stored(f.stored[i].key), before[i]) << f.stored[i].key;
                EXPECT_EQ(f.shownX(form), here == Here::SameChoiceEnter ? f.typedX : f.storedX);
            } else {
                // The other station's choice stays; what was changed here is stored.
                for (const SharedSetting& s : here == Here::Nothing ? f.afterNothing : f.afterY)
                    EXPECT_TRUE(stored(s.key).startsWith(s.value)) << s.key << ": " << stored(s.key).toStdString();
            }
            // A refused save never closes the form; an accepted one hides it only when the form's
            // save is its Close.
            EXPECT_EQ(form->isVisible(), same || !f.saveCloses);
            // Deleting the form and running the queued deferred deletes leaves nothing of it to
            // take the focus in the next case.
            delete form.data();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    other->Close();
}

} // namespace testsupport
