// The two balancing aids: the skill power test on the skills page and the
// monster name-colour slider on the monsters page.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/SqliteTable.h"
#include "dataset/UiHooks.h"
#include "dbwindow/NameColors.h"
#include "dbwindow/NumberBox.h"
#include "dbwindow/PowerTest.h"
#include "ui/ErrorReport.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <random>

namespace torvik::dbwindow {

void TFrmDBMain::connectBalancingAids()
{
    connect(powerTest_.testButton, &QPushButton::clicked, this, ui::guarded([this](bool) { runPowerTest(); }));
    connect(nameColour_.colourSlider, &QSlider::valueChanged, this, [this](int) { nameColourChanged(); });
}

void TFrmDBMain::runPowerTest()
{
    const auto rounded = [](const QSpinBox *box) { return int(roundHalfEven(readNumber(box))); };
    const int power = rounded(powerTest_.EditPower);
    const int maxPower = rounded(powerTest_.EditMaxPower);
    const int defPower = rounded(powerTest_.EditDefPower);
    const int defMaxPower = rounded(powerTest_.EditDefMaxPower);
    const int dc = rounded(powerTest_.EditDC);
    const int maxDc = rounded(powerTest_.EditMaxDC);
    const int shieldLevel = rounded(powerTest_.EditMagBubbleDefenceLevel);
    const double shieldStrength = readNumber(powerTest_.EditMagBubbleDefenceRate);

    const RandomDraw draw = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); };
    const int skill = SkillPower(RandomBetween(power, maxPower, draw), defPower, defMaxPower, draw);
    const int basePower = AttackValue(dc + skill, attackSpread(dc, maxDc));
    writeNumber(powerTest_.EditBasePower, basePower);
    // From the full output damage, not the one the box can show.
    writeNumber(powerTest_.EditDamage, roundHalfEven(realDamage(basePower, shieldLevel, shieldStrength)));
}

void TFrmDBMain::nameColourChanged()
{
    const int v = nameColour_.colourSlider->value();
    previewNameColour(v);

    // Without a current row an edit would begin a new one; a preview must not
    // add a row to the table. A refused write is reported: the user moved
    // the slider to change the monster and must know it did not happen.
    if (!table_.Active() || (table_.State() == dataset::TDataSetState::dsBrowse && !table_.GetBookmark()))
        return;
    try {
        table_.Edit();
        table_.FieldByName("NAMECOLOR")->setAsInteger(v);
        table_.Post();
    } catch (...) {
        // Shown once the slider's event is done, not in the middle of a drag.
        dataset::reportErrorLater(std::current_exception());
    }
}

void TFrmDBMain::followCurrentRow()
{
    const int page = currentPage();
    if (page == SkillsPage) {
        showCurrentSkill();
        return;
    }
    if (page != MonstersPage || !table_.Active())
        return;
    const dataset::TField *field = table_.FindField("NAMECOLOR");
    if (!field || table_.IsEmpty())
        return;
    int v = 0;
    try {
        v = field->AsInteger();
    } catch (...) {
        return; // a value that is no number leaves the slider where it is
    }
    QSlider *slider = nameColour_.colourSlider;
    {
        const QSignalBlocker quiet(slider); // showing the stored value writes nothing
        slider->setValue(v);
    }
    previewNameColour(slider->value());
}

void TFrmDBMain::previewNameColour(int v)
{
    QPalette palette = nameColour_.colourLabel->palette();
    // Black would not show as a name colour: 0 previews as white.
    palette.setColor(QPalette::WindowText, NameColorOf(v == 0 ? 255 : v));
    nameColour_.colourLabel->setPalette(palette);
}

} // namespace torvik::dbwindow
