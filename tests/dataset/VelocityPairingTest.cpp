/*
 * Checks how velocity components are paired up from variable names, standard names, long names and
 * grids. The data rows write variables as short strings, variablesOf turns them into the
 * structures that VelocityPairing::find takes, and the test translates the returned indices back
 * into "u,v" strings and one-letter rule codes. Both lists are compared in order, so a row fixes
 * the ranking of the pairs as well as which ones exist. A separate test covers pairs that match by
 * name but lie on different grids.
 */
#include "SelectedTests.h"
#include "formats/netcdf/VelocityPairing.h"

#include <QStringList>
#include <QtTest>

namespace {

// Variables written "name|standard_name|long_name|grid"; a grid of "-" is
// none (the variable is not a field). Fields left out default to empty and grid "g".
std::vector<VelocityPairing::Variable> variablesOf(const QStringList &entries)
{
    std::vector<VelocityPairing::Variable> variables;
    for (const QString &entry : entries) {
        // Splitting keeps empty parts, so "u|||g1" gives four parts with the grid last, while a
        // plain "u" gives one part and value() supplies the defaults for the rest.
        const QStringList parts = entry.split('|');
        VelocityPairing::Variable variable;
        variable.name = parts.value(0).toStdString();
        variable.standardName = parts.value(1).toStdString();
        variable.longName = parts.value(2).toStdString();
        const QString grid = parts.value(3, QStringLiteral("g"));
        // An empty signature is how the finder is told that a variable is not a field, so "-" has
        // to be translated here instead of being passed on as a grid name.
        variable.gridSignature = grid == QLatin1String("-") ? std::string() : grid.toStdString();
        variables.push_back(variable);
    }
    return variables;
}

} // namespace

class TestVelocityPairing : public QObject
{
    Q_OBJECT

private slots:
    void findsPairsInRuleOrder_data();
    void findsPairsInRuleOrder();
    void reportsPairsOnDifferentGrids();
};

void TestVelocityPairing::findsPairsInRuleOrder_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("pairs");     // "u,v", the one taken first
    QTest::addColumn<QStringList>("rules");     // s(tandard name), n(ame), l(ong name), per pair

    // Rule 1: standard names.
    QTest::newRow("eastward/northward") << QStringList{"a|northward_wind", "b|eastward_wind"} << QStringList{"b,a"}
                                        << QStringList{"s"};
    QTest::newRow("x/y inside the name")
        << QStringList{"p|sea_water_x_velocity", "q|sea_water_y_velocity"} << QStringList{"p,q"} << QStringList{"s"};
    QTest::newRow("x_/y_ at the start") << QStringList{"p|x_wind", "q|y_wind"} << QStringList{"p,q"}
                                        << QStringList{"s"};
    // Without the direction words the rests are "wind" and "sea_water_velocity", so the two
    // describe different quantities and must not be joined.
    QTest::newRow("standard names need the same rest")
        << QStringList{"p|eastward_wind", "q|northward_sea_water_velocity"} << QStringList{} << QStringList{};

    // Rule 2: names, case-insensitively.
    QTest::newRow("UWND/VWND") << QStringList{"UWND", "VWND"} << QStringList{"UWND,VWND"} << QStringList{"n"};
    // The v component comes first in the input, yet the expected pair still starts with u: the
    // roles come from the names, not from the positions.
    QTest::newRow("10u/10v") << QStringList{"10v", "10u"} << QStringList{"10u,10v"} << QStringList{"n"};
    QTest::newRow("Water_U/WATER_V") << QStringList{"Water_U", "WATER_V"} << QStringList{"Water_U,WATER_V"}
                                     << QStringList{"n"};
    // The input lists urot before uvel but the expected result has uvel first, so the order within
    // this rule follows the rule's own name list.
    QTest::newRow("uvel/vvel, urot/vrot in list order")
        << QStringList{"urot", "vrot", "uvel", "vvel"} << QStringList{"uvel,vvel", "urot,vrot"}
        << QStringList{"n", "n"};
    // Swapping the leading letter leaves "10_present" on both sides, which is what makes the two
    // names a pair.
    QTest::newRow("shared rest: U10_present") << QStringList{"V10_present", "U10_present"}
                                              << QStringList{"U10_present,V10_present"} << QStringList{"n"};
    QTest::newRow("shared rest: UGRD_10maboveground")
        << QStringList{"UGRD_10maboveground", "VGRD_10maboveground", "TMP_2maboveground"}
        << QStringList{"UGRD_10maboveground,VGRD_10maboveground"} << QStringList{"n"};
    QTest::newRow("shared rest: u_surface") << QStringList{"u_surface", "v_surface"}
                                            << QStringList{"u_surface,v_surface"} << QStringList{"n"};
    QTest::newRow("shared rest after a non-letter") << QStringList{"sfc_u_mean", "sfc_v_mean"}
                                                    << QStringList{"sfc_u_mean,sfc_v_mean"} << QStringList{"n"};
    // In "flux" and "mu_x" the u follows another letter, so it is part of a word. Replacing it
    // would give the existing names "flvx" and "mv_x", which is the false match this row rules
    // out.
    QTest::newRow("u inside a word is no component") << QStringList{"flux", "flvx", "mu_x", "mv_x"} << QStringList{}
                                                     << QStringList{};
    // The rests are "10_a" and "10_b"; a match on the first letter alone is not enough.
    QTest::newRow("more than the one letter differs") << QStringList{"u10_a", "v10_b"} << QStringList{}
                                                      << QStringList{};
    // "a/u" and "b/v" would match on their last parts, but the group before the slash has to agree
    // too, which leaves "b/u" with "b/v".
    QTest::newRow("names within a group") << QStringList{"a/u", "b/v", "b/u"} << QStringList{"b/u,b/v"}
                                          << QStringList{"n"};
    QTest::newRow("listed names before shared rests")
        << QStringList{"u_surface", "v_surface", "u10", "v10"} << QStringList{"u10,v10", "u_surface,v_surface"}
        << QStringList{"n", "n"};

    // Rule 3: long names.
    QTest::newRow("zonal/meridional") << QStringList{"a||Zonal wind at 10 m", "b||Meridional wind at 10 m"}
                                      << QStringList{"a,b"} << QStringList{"l"};
    QTest::newRow("u-component/v-component")
        << QStringList{"b||V-component of wind", "a||U-component of wind"} << QStringList{"a,b"}
        << QStringList{"l"};
    QTest::newRow("u component/v component") << QStringList{"a||u component", "b||v component"}
                                             << QStringList{"a,b"} << QStringList{"l"};
    QTest::newRow("eastward/northward") << QStringList{"a||Eastward Current", "b||NORTHWARD current"}
                                        << QStringList{"a,b"} << QStringList{"l"};
    QTest::newRow("x-wind/y-wind") << QStringList{"a||x-wind", "b||y-wind"} << QStringList{"a,b"}
                                   << QStringList{"l"};
    // The first two differ in the rest, "wind" against "current". The last two would share the
    // rest "ity index" if "zonal" and "meridional" were matched as mere prefixes, so the words
    // must end there.
    QTest::newRow("long names need the same rest")
        << QStringList{"a||zonal wind", "b||meridional current", "c||zonality index", "d||meridionality index"}
        << QStringList{} << QStringList{};

    // The order between the rules, and one pair per variable.
    QTest::newRow("standard names before names")
        << QStringList{"u", "v", "a|eastward_wind", "b|northward_wind"} << QStringList{"a,b", "u,v"}
        << QStringList{"s", "n"};
    QTest::newRow("names before long names")
        << QStringList{"a||zonal velocity", "b||meridional velocity", "uo", "vo"} << QStringList{"uo,vo", "a,b"}
        << QStringList{"n", "l"};
    // All three rules match these two variables; the pair is reported once, under the first rule
    // that finds it.
    QTest::newRow("a pair every rule finds is one pair")
        << QStringList{"u|eastward_wind|zonal wind", "v|northward_wind|meridional wind"} << QStringList{"u,v"}
        << QStringList{"s"};
    // The standard names take u together with vwind. The name rule would then like u with v, but u
    // is spent, so v stays alone and the next free match is U10_v with V10_v.
    QTest::newRow("a variable in one pair only")
        << QStringList{"u|eastward_wind", "vwind|northward_wind", "v", "U10_v", "V10_v"}
        << QStringList{"u,vwind", "U10_v,V10_v"} << QStringList{"s", "n"};

    // The same grid and further dimensions.
    QTest::newRow("on different grids: no pair") << QStringList{"u|||g1", "v|||g2"} << QStringList{}
                                                 << QStringList{};
    // u and v are rejected for their grids g1 and g2, and that must not stop the search: uas and
    // vas share g2 and are found after them.
    QTest::newRow("the pair on the same grid is taken")
        << QStringList{"u|||g1", "v|||g2", "uas|||g2", "vas|||g2"} << QStringList{"uas,vas"} << QStringList{"n"};
    // Both signatures are empty and therefore equal, so a bare comparison of grids would accept
    // this pair.
    QTest::newRow("a variable that is no field") << QStringList{"u|||-", "v|||-"} << QStringList{}
                                                 << QStringList{};
}

void TestVelocityPairing::findsPairsInRuleOrder()
{
    QFETCH(QStringList, variables);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, rules);
    // The vector is kept in a variable because the pairs refer to it by index; the names are
    // looked up in the same vector that was searched.
    const std::vector<VelocityPairing::Variable> described = variablesOf(variables);
    QStringList found;
    QStringList foundRules;
    for (const VelocityPairing::Pair &pair : VelocityPairing::find(described)) {
        found << QString::fromStdString(described[size_t(pair.u)].name + "," + described[size_t(pair.v)].name);
        foundRules << (pair.rule == VelocityPairing::Rule::StandardName ? "s"
                       : pair.rule == VelocityPairing::Rule::Name       ? "n"
                                                                         : "l");
    }
    QCOMPARE(found, pairs);
    QCOMPARE(foundRules, rules);
}

void TestVelocityPairing::reportsPairsOnDifferentGrids()
{
    // The scalar t occupies index 0, so the expected answers 1 and 2 differ from the starting
    // value -1 and from a result that ignores the position in the list.
    const std::vector<VelocityPairing::Variable> staggered = variablesOf({"t|||g0", "u|||gu", "v|||gv"});
    int u = -1;
    int v = -1;
    QVERIFY(VelocityPairing::findMismatched(staggered, u, v));
    QCOMPARE(u, 1);
    QCOMPARE(v, 2);
    QVERIFY(VelocityPairing::find(staggered).empty());
    // Without a grid part both variables get the grid "g", so they are a regular pair and there is
    // no mismatch to report.
    QVERIFY(!VelocityPairing::findMismatched(variablesOf({"u", "v"}), u, v));
    // A variable that is no field does not make a staggered pair.
    QVERIFY(!VelocityPairing::findMismatched(variablesOf({"u|||-", "v|||gv"}), u, v));
}

int runVelocityPairingTests(int argc, char **argv)
{
    TestVelocityPairing test;
    return execSelectedTests(&test, argc, argv);
}

#include "VelocityPairingTest.moc"
