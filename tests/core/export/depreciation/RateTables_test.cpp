/*
 * Checks the two built-in rate tables against the CSV data file, against a few literal rows and at
 * the edges of the lookup. ReadCsv turns the file into rows keyed by life and column name, and the
 * first test walks both tables by index and compares each rate with its column. The build has to
 * define RENDO_SOURCE_DIR, from which the path of the data file is formed.
 */
#include "export/depreciation/RateTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The ordinance's tables as published in data/, keyed by life, each row by column name.
std::map<int, std::map<std::string, double>> ReadCsv() {
    std::ifstream in(std::string(RENDO_SOURCE_DIR) + "/data/depreciation-rates.csv");
    EXPECT_TRUE(in) << "data/depreciation-rates.csv missing";
    std::string line;
    std::getline(in, line);
    // A file with CRLF line ends would otherwise leave '\r' on the last column name, and looking
    // that column up with at() would throw.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> header;
    std::stringstream hs(line);
    for (std::string cell; std::getline(hs, cell, ',');) header.push_back(cell);
    std::map<int, std::map<std::string, double>> rows;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::stringstream ls(line);
        std::map<std::string, double> row;
        std::size_t i = 0;
        // An empty cell counts as rate 0, and a row with more cells than the header throws at
        // header.at(i) instead of being stored under a wrong name.
        for (std::string cell; std::getline(ls, cell, ','); ++i)
            row[header.at(i)] = cell.empty() ? 0 : std::stod(cell);
        rows[static_cast<int>(row.at("life"))] = row;
    }
    return rows;
}

TEST(GenkaRateTables, MatchTheOrdinanceForEveryLifeAndColumn) {
    const auto csv = ReadCsv();
    // A repeated life would overwrite its earlier row and lower this count. Together with the loop
    // below, which needs each life from 2 to 100, it also rules out extra lives.
    ASSERT_EQ(csv.size(), 99u);  // lives 2 to 100
    struct Table {
        const std::array<TGenkaRateRow, kRateTableSize>& rows;
        const char* rate;
        const char* revised;
        const char* guarantee;
    };
    const Table tables[] = {{kRateTable250, "db250_rate", "db250_revised", "db250_guarantee"},
                            {kRateTable200, "db200_rate", "db200_revised", "db200_guarantee"}};
    for (const Table& t : tables) {
        for (int life = 0; life <= 100; ++life) {
            const TGenkaRateRow& r = t.rows[life];
            // The tables are read by index, so a missing or doubled row would shift the lives that
            // follow it.
            EXPECT_EQ(r.Life, life);
            auto it = csv.find(life);
            if (it == csv.end()) {
                // Lives 0 and 1 are not in the ordinance.
                ASSERT_LT(life, 2);
                for (double v : {r.StraightRate, r.DecliningRate, r.RevisedRate, r.GuaranteeRate,
                                 r.OldStraightRate, r.OldDecliningRate})
                    EXPECT_EQ(v, 0.0) << t.rate << " life " << life;
                continue;
            }
            const auto& c = it->second;
            // Exact comparison of doubles works here because the same decimal text gives the same
            // double in a literal and through stod. The straight-line and old-method columns are
            // shared, so both tables must hold equal values there.
            EXPECT_EQ(r.StraightRate, c.at("sl_new_beppyo8")) << t.rate << " life " << life;
            EXPECT_EQ(r.DecliningRate, c.at(t.rate)) << t.rate << " life " << life;
            EXPECT_EQ(r.RevisedRate, c.at(t.revised)) << t.rate << " life " << life;
            EXPECT_EQ(r.GuaranteeRate, c.at(t.guarantee)) << t.rate << " life " << life;
            EXPECT_EQ(r.OldStraightRate, c.at("sl_old_beppyo7")) << t.rate << " life " << life;
            EXPECT_EQ(r.OldDecliningRate, c.at("db_old_beppyo7")) << t.rate << " life " << life;
        }
    }
}

TEST(GenkaRateTables, TellingRows) {
    struct Case {
        int life;
        double revised250, guarantee250, revised200, guarantee200;
    };
    // These values do not depend on the CSV, so an equal mistake in the table and in the data file
    // still shows. Life 5 tells the tables apart, with a revised rate of 1.000 against 0.500, and
    // life 2 has no revised or guarantee rate in either.
    const Case cases[] = {
        {2, 0, 0, 0, 0},
        {3, 1.000, 0.02789, 1.000, 0.11089},
        {5, 1.000, 0.06249, 0.500, 0.10800},
        {10, 0.334, 0.04448, 0.250, 0.06552},
        {100, 0.026, 0.00546, 0.020, 0.00742},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kRateTable250[c.life].RevisedRate, c.revised250) << c.life;
        EXPECT_EQ(kRateTable250[c.life].GuaranteeRate, c.guarantee250) << c.life;
        EXPECT_EQ(kRateTable200[c.life].RevisedRate, c.revised200) << c.life;
        EXPECT_EQ(kRateTable200[c.life].GuaranteeRate, c.guarantee200) << c.life;
    }
}

TEST(GenkaRateTables, LivesOutsideTheTablesGetTheZeroRow) {
    // The casts and LL suffixes give the list one element type, which the range loop needs.
    for (long long life : {-1LL, -100LL, 101LL, 1000000LL, static_cast<long long>(INT32_MIN)}) {
        const TGenkaRateRow& r = RateRow(kRateTable200, life);
        EXPECT_EQ(r.GuaranteeRate, 0.0) << life;
        EXPECT_EQ(r.RevisedRate, 0.0) << life;
    }
    // Comparing addresses proves that lives 0 and 100 return the table's own rows, so both ends
    // are inside the accepted range.
    EXPECT_EQ(&RateRow(kRateTable250, 100), &kRateTable250[100]);
    EXPECT_EQ(&RateRow(kRateTable200, 0), &kRateTable200[0]);
}

}  // namespace
