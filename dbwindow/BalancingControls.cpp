/*
 * Builds the widgets of two balancing aids and hands them back as structs of pointers, with no
 * behaviour attached. The power test group holds a skill box (a read-only name and four stepped
 * numbers) and a character box (five numbers, a two-decimal rate and a read-only result), followed
 * by a test button. The name-colour preview is one bold label and a 0–255 slider in a row. Every
 * widget is parented to its group or panel, so Qt owns them, and each keeps an object name for
 * lookups elsewhere.
 */
#include "dbwindow/BalancingControls.h"

#include "dbwindow/WrapLayout.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace torvik::dbwindow {

namespace {

// One number field and its label. A step of zero makes the field a read-only output with no
// arrows.
struct NumberSpec {
    const char *name;
    const char16_t *label;
    int maximum;
    int step; // 0: an output, read only
    int initial;
};

// Places the label in grid column 2*(index % perRow) and the box in the next column, on row index
// / perRow. With perRow 2, index 3 lands on row 1, columns 2 and 3.
QSpinBox *addNumber(QGroupBox *group, QGridLayout *grid, int index, int perRow, const NumberSpec &spec)
{
    auto *box = new QSpinBox(group);
    box->setObjectName(QLatin1String(spec.name));
    // The range is set before the value, so an initial value outside 0..maximum is clamped into
    // it.
    box->setRange(0, spec.maximum);
    box->setValue(spec.initial);
    if (spec.step > 0) {
        box->setSingleStep(spec.step);
    } else {
        box->setReadOnly(true);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    auto *label = new QLabel(QString::fromUtf16(spec.label), group);
    label->setBuddy(box);
    grid->addWidget(label, index / perRow, 2 * (index % perRow), Qt::AlignRight);
    grid->addWidget(box, index / perRow, 2 * (index % perRow) + 1);
    return box;
}

} // namespace

PowerTestControls makePowerTestGroup(QWidget *page)
{
    PowerTestControls c;
    c.group = new QGroupBox(
        QStringLiteral("技能威力测试（Power、MaxPower，所产生的值将受到技能等级的影响，而影响最终威力）"), page);
    c.group->setObjectName(QStringLiteral("GroupBoxMagic"));
    // A narrow window puts the parts under each other; the long title is
    // cut there rather than holding the window wide.
    auto *outer = new WrapLayout(c.group);
    // Gives the group a floor width, so the wrapping layout has a narrowest width to stack into.
    c.group->setMinimumWidth(320);

    c.skillGroup = new QGroupBox(QStringLiteral("当前技能数据"), c.group);
    c.skillGroup->setObjectName(QStringLiteral("RzGroupBox9"));
    // Row 0 holds the name in columns 0 and 1. The numbers start at index 1 so that Power fills
    // columns 2 and 3 beside it. MaxPower and DefPower then make row 1 and DefMaxPower starts row
    // 2.
    auto *skill = new QGridLayout(c.skillGroup);
    c.EditMagicName = new QLineEdit(c.skillGroup);
    c.EditMagicName->setObjectName(QStringLiteral("EditMagicName"));
    c.EditMagicName->setReadOnly(true);
    auto *nameLabel = new QLabel(QStringLiteral("技能名称:"), c.skillGroup);
    nameLabel->setBuddy(c.EditMagicName);
    skill->addWidget(nameLabel, 0, 0, Qt::AlignRight);
    skill->addWidget(c.EditMagicName, 0, 1);
    const NumberSpec skillNumbers[] = {
        {"EditPower", u"Power:", 65535, 100, 0},
        {"EditMaxPower", u"MaxPower:", 65535, 100, 0},
        {"EditDefPower", u"DefPower:", 65535, 100, 0},
        {"EditDefMaxPower", u"DefMaxPower:", 65535, 100, 0},
    };
    // Pointers to the struct's members, in the same order as skillNumbers, so that one loop fills
    // both.
    QSpinBox **skillBoxes[] = {&c.EditPower, &c.EditMaxPower, &c.EditDefPower, &c.EditDefMaxPower};
    for (int i = 0; i < 4; ++i)
        *skillBoxes[i] = addNumber(c.skillGroup, skill, i + 1, 2, skillNumbers[i]);
    outer->addWidget(c.skillGroup);

    c.characterGroup = new QGroupBox(QStringLiteral("人物基本属性模拟"), c.group);
    c.characterGroup->setObjectName(QStringLiteral("RzGroupBox8"));
    auto *character = new QGridLayout(c.characterGroup);
    // Four pairs to a row: indexes 0 to 3 fill row 0 and index 4 starts row 1 at columns 0 and 1.
    // The skill and shield levels run 0..7 and start at 5.
    const NumberSpec characterNumbers[] = {
        {"EditDC", u"攻击下限:", 65535, 10, 150},
        {"EditMaxDC", u"攻击上限:", 65535, 10, 300},
        {"EditSkillLevel", u"技能等级:", 7, 1, 5},
        {"EditBasePower", u"输出伤害:", 65535, 0, 0},
        {"EditMagBubbleDefenceLevel", u"魔法盾等级:", 7, 1, 5},
    };
    QSpinBox **characterBoxes[] = {&c.EditDC, &c.EditMaxDC, &c.EditSkillLevel, &c.EditBasePower,
                                   &c.EditMagBubbleDefenceLevel};
    for (int i = 0; i < 5; ++i)
        *characterBoxes[i] = addNumber(c.characterGroup, character, i, 4, characterNumbers[i]);

    // Stands in grid slot 5 (row 1, columns 2 and 3), the place index 5 would take. It is placed
    // by hand because it needs a QDoubleSpinBox.
    c.EditMagBubbleDefenceRate = new QDoubleSpinBox(c.characterGroup);
    c.EditMagBubbleDefenceRate->setObjectName(QStringLiteral("EditMagBubbleDefenceRate"));
    c.EditMagBubbleDefenceRate->setRange(0, 7);
    c.EditMagBubbleDefenceRate->setDecimals(2);
    c.EditMagBubbleDefenceRate->setSingleStep(0.01);
    c.EditMagBubbleDefenceRate->setValue(5.0);
    auto *rateLabel = new QLabel(QStringLiteral("魔法盾强度:"), c.characterGroup);
    rateLabel->setBuddy(c.EditMagBubbleDefenceRate);
    character->addWidget(rateLabel, 1, 2, Qt::AlignRight);
    character->addWidget(c.EditMagBubbleDefenceRate, 1, 3);
    // Index 7 puts the result at row 1, columns 6 and 7, which leaves slot 6 (columns 4 and 5)
    // empty.
    c.EditDamage = addNumber(c.characterGroup, character, 7, 4, {"EditDamage", u"真实伤害:", 65535, 0, 0});
    outer->addWidget(c.characterGroup);

    c.testButton = new QPushButton(QStringLiteral("测试"), c.group);
    c.testButton->setObjectName(QStringLiteral("RzButton9"));
    outer->addWidget(c.testButton);
    return c;
}

NameColourControls makeNameColourPreview(QWidget *page)
{
    NameColourControls c;
    c.panel = new QWidget(page);
    auto *row = new QHBoxLayout(c.panel);
    row->setContentsMargins(0, 0, 0, 0);
    c.colourLabel = new QLabel(QStringLiteral("怪物名字颜色:"), c.panel);
    c.colourLabel->setObjectName(QStringLiteral("LableMonNameColor"));
    QFont bold = c.colourLabel->font();
    bold.setBold(true);
    c.colourLabel->setFont(bold);
    // A 0–255 slider starting at 0. Page Up/Down moves it by 10, and its minimum width of 255
    // gives about a pixel per value.
    c.colourSlider = new QSlider(Qt::Horizontal, c.panel);
    c.colourSlider->setObjectName(QStringLiteral("RzDBTrackBar1"));
    c.colourSlider->setRange(0, 255);
    c.colourSlider->setValue(0);
    c.colourSlider->setPageStep(10);
    c.colourSlider->setTickPosition(QSlider::NoTicks);
    c.colourSlider->setMinimumWidth(255);
    row->addWidget(c.colourLabel);
    row->addWidget(c.colourSlider);
    // The stretch keeps the label and slider at the left of the row instead of spreading them out.
    row->addStretch(1);
    return c;
}

} // namespace torvik::dbwindow
