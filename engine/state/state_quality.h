// Water-quality components: their number, the H data-set tables, the Q terms
// and the component names, and how far letter Q has taken them in this run.
#pragma once

namespace zefra {

inline int NoComponents = 0;  // F 50
inline int SouComp = 0;       // F 63: second-order scheme for components

constexpr int BioRecords = 15;
constexpr int BioPoints = 20;
struct BioRecord {
    double value[BioPoints];
    int first[BioPoints];
    int second[BioPoints];
    int count;
};
inline BioRecord Bio[BioRecords];  // H data sets, records 0 ... 14

constexpr int QTermCapacity = 200;
struct QTerm {
    int component;
    int code;
    int a;
    int b;
    double value1;
    double value2;
};
inline int NoTerms = 0;
inline QTerm QTerms[QTermCapacity];  // Q data sets

constexpr int QualityNameCount = 40;
constexpr int QualityNameSize = 40;  // 39 characters and the terminating NUL
inline char QualityName[QualityNameCount][QualityNameSize];

// Where the last letter Q of this run left the components: a later Q
// continues from there (its time, its step count) instead of starting from
// `compres`.  Written by the component driver, cleared with the settings at
// the start of a run.
inline int FlagComponentsComputed = 0;  // a letter Q has computed the components
inline double ComponentTime = 0.0;      // the time the components have reached, s
inline long ComponentSteps = 0;         // time steps computed by the letters Q so far

void default_quality_settings();

}  // namespace zefra
