#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class Dataset;
class QComboBox;
class QLabel;

// "Velocity" and a list of what the shown dataset's velocity can be: the
// pairs its file holds ("u, v"), then "Other…" (the user names the two
// variables) and "None"; the velocity in use selected. Disabled when the
// dataset's format has no choice (grid files). Announces what the user picks;
// opening the dataset again with it is the window's business.
class VelocitySelector : public QWidget
{
    Q_OBJECT

public:
    explicit VelocitySelector(QWidget *parent = nullptr);

    // Lists the choices of dataset (none for null) and selects the velocity
    // in use, u and v its variables (empty: the pair the file gave), without
    // announcing a choice.
    void showChoices(const Dataset *dataset, const std::string &u, const std::string &v);
    // Selects the velocity in use again (after a choice that came to nothing).
    void showInUse();

    static QString otherText() { return tr("Other…"); }
    static QString noneText() { return tr("None"); }

    QLabel *label = nullptr;
    QComboBox *selector = nullptr;

signals:
    void pairChosen(const QString &u, const QString &v);
    void otherChosen();
    void noneChosen();

private:
    void choose(int index);

    std::vector<std::pair<std::string, std::string>> pairs;    // entry k < pairs.size(): pair k
    int inUse = -1;
};
