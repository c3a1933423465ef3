#pragma once

#include <QWidget>

class Dataset;
class QComboBox;
class QLabel;

// "Level" and a list of the entries along the shown dataset's further
// dimension (depth, height, pressure level, ensemble member), as the file
// labels them, the one shown selected. Disabled when the dataset has no such
// dimension. Announces the entry the user picks; showing another one is the
// window's business.
class LevelSelector : public QWidget
{
    Q_OBJECT

public:
    explicit LevelSelector(QWidget *parent = nullptr);

    // Lists the levels of dataset (none for null) and selects the one shown,
    // without announcing a choice.
    void showLevels(const Dataset *dataset);

    QLabel *label = nullptr;
    QComboBox *selector = nullptr;

signals:
    void levelChosen(int level);
};
