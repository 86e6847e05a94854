#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

class TextFileReader;

// The kinds of file the master loaders read, told apart by the shape of a
// record: how many fields it has and what its codes look like (disease codes
// of seven digits, procedure codes of nine, the
// record kind letters of the basic master, the numbers of the phrases).
enum class MasterFileKind {
    Diseases,       // code, name, special-disease class, date
    DiseaseCodes,   // a disease-kind list: a disease code in position 0
    Modifiers,      // the modifier master: "Z" in position 1, a code in position 2
    OrcaProcedures, // the procedure master exported from ORCA (header "SRYCD,...")
    BasicMaster,    // the national basic master: S, Y, T, C records
    OmitCodes,      // excluding codes: a procedure code in position 0
    Phrases2022,    // category letters, number, phrase
    Phrases2024,    // kind, subject, label, phrase
    Receipts,       // an electronic receipt file (IR, RE, ... records)
    Unknown,
};

// The kind in the words of the screen "マスター作成" ("病名マスター（病名セット）").
QString masterFileKindName(MasterFileKind kind);

// The kind one record (split at commas) looks like.
MasterFileKind masterFileKindOfRecord(const QStringList& fields);

// Looks at the first records of an opened reader (up to 20 that are not
// blank) and says why the file is not of the expected kind: it is empty
// (no line that is not blank: "空のファイルです。"), it names the kind the
// records look like, or says that none looks like a record of the expected
// kind. Empty when at least one record is of the expected kind. The reader
// is rewound to its first line; a reading error is left in the reader.
// "空のファイルです。": a file without a line that is not blank.
QString emptyFileProblem();

QString masterFileKindProblem(TextFileReader& reader, MasterFileKind expected);

} // namespace tesmarin
