#pragma once

// The controls of the two balancing aids: the skill power test on the skills
// page and the monster name-colour preview on the monsters page. Only their
// layout lives here; the window wires their behaviour.

class QAbstractSpinBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace torvik::dbwindow {

struct PowerTestControls {
    QGroupBox *group = nullptr;
    QGroupBox *skillGroup = nullptr; // the current skill's data
    QLineEdit *EditMagicName = nullptr;
    QSpinBox *EditPower = nullptr;
    QSpinBox *EditMaxPower = nullptr;
    QSpinBox *EditDefPower = nullptr;
    QSpinBox *EditDefMaxPower = nullptr;
    QGroupBox *characterGroup = nullptr; // the simulated character
    QSpinBox *EditDC = nullptr;
    QSpinBox *EditMaxDC = nullptr;
    QSpinBox *EditSkillLevel = nullptr;
    QSpinBox *EditBasePower = nullptr;
    QSpinBox *EditMagBubbleDefenceLevel = nullptr;
    QDoubleSpinBox *EditMagBubbleDefenceRate = nullptr;
    QSpinBox *EditDamage = nullptr;
    QPushButton *testButton = nullptr;
};

struct NameColourControls {
    QWidget *panel = nullptr;
    QLabel *colourLabel = nullptr;
    QSlider *colourSlider = nullptr;
};

PowerTestControls makePowerTestGroup(QWidget *page);
NameColourControls makeNameColourPreview(QWidget *page);

} // namespace torvik::dbwindow
