/*
 * Describes the diary table, its fields and keys, and supplies the owner password that goes with
 * it. The definition is built once and shared, with the enum giving the field positions that the
 * keys refer to. The password comes from an environment setting that is read afresh on each call,
 * so a change made while the program runs takes effect at the next call. An over-long setting
 * yields an empty password, and a separate check lets callers recognise that case.
 */
#include "runtime/tables/diary.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vk::tables {

namespace {

// Each value is the 0-based place of a field in the list in MakeDiaryDef, so both must keep the
// same order. A mismatch would make keys sort by the wrong field without any compile error.
enum DiaryField : int {
    DIARYID,
    BLOCKID,
    TYPE,
    BOXRUNTYPE,
    DATE,
    CUSTOMERNAME,
    CUSTOMERHOMENO,
    CUSTOMERWORKNO,
    CUSTOMERTEL3,
    CUSTOMEREMAIL,
    CUSTOMEREMAIL2,
    CUSTOMEREMAIL3,
    LOADINGADDRESS,
    UNLOADINGADDRESS,
    VOLUME,
    REFERENCE,
    STATUS,
    SPECIALINSTRUCTION,
    STORAGE,
    CHECKBOX_01,
    // Only the ends of a numbered run are named; the jump keeps later values in step. CHECKBOX_01
    // is 19, so CHECKBOX_20 is 38 and DEPOTTIME 39.
    CHECKBOX_20 = CHECKBOX_01 + 19,
    DEPOTTIME,
    SITETIME,
    TRUCKREGNO1,
    TRUCKREGNO4 = TRUCKREGNO1 + 3,
    DRIVER1,
    DRIVER4 = DRIVER1 + 3,
    CREWNUMBER,
    CREWNAMES,
    DRIVERINFORMED,
    CREWINFORMED,
    DATECREATED,
    TIMECREATED,
    USERCREATED,
    DATELASTAMENDED,
    TIMELASTAMENDED,
    USERLASTAMENDED,
    FIELD_COUNT
};
// Catches a field added to or dropped from the enum, but does not look at the list below: that
// must be kept at 59 rows by hand.
static_assert(FIELD_COUNT == 59);

TableDef MakeDiaryDef() {
    using T = FieldType;
    TableDef def;
    def.fields = {
        {"DIA:DIARYID", T::Long, 4},
        {"DIA:BLOCKID", T::String, 50},
        {"DIA:TYPE", T::String, 20},
        {"DIA:BOXRUNTYPE", T::String, 20},
        {"DIA:DATE", T::Date, 4},
        {"DIA:CUSTOMERNAME", T::String, 250},
        {"DIA:CUSTOMERHOMENO", T::String, 50},
        {"DIA:CUSTOMERWORKNO", T::String, 50},
        {"DIA:CUSTOMERTEL3", T::String, 50},
        {"DIA:CUSTOMEREMAIL", T::String, 100},
        {"DIA:CUSTOMEREMAIL2", T::String, 100},
        {"DIA:CUSTOMEREMAIL3", T::String, 100},
        {"DIA:LOADINGADDRESS", T::String, 400},
        {"DIA:UNLOADINGADDRESS", T::String, 400},
        {"DIA:VOLUME", T::Long, 4},
        {"DIA:REFERENCE", T::String, 20},
        {"DIA:STATUS", T::String, 100},
        {"DIA:SPECIALINSTRUCTION", T::String, 1000},
        {"DIA:STORAGE", T::Byte, 1},
        {"DIA:CHECKBOX_01", T::Byte, 1},
        {"DIA:CHECKBOX_02", T::Byte, 1},
        {"DIA:CHECKBOX_03", T::Byte, 1},
        {"DIA:CHECKBOX_04", T::Byte, 1},
        {"DIA:CHECKBOX_05", T::Byte, 1},
        {"DIA:CHECKBOX_06", T::Byte, 1},
        {"DIA:CHECKBOX_07", T::Byte, 1},
        {"DIA:CHECKBOX_08", T::Byte, 1},
        {"DIA:CHECKBOX_09", T::Byte, 1},
        {"DIA:CHECKBOX_10", T::Byte, 1},
        {"DIA:CHECKBOX_11", T::Byte, 1},
        {"DIA:CHECKBOX_12", T::Byte, 1},
        {"DIA:CHECKBOX_13", T::Byte, 1},
        {"DIA:CHECKBOX_14", T::Byte, 1},
        {"DIA:CHECKBOX_15", T::Byte, 1},
        {"DIA:CHECKBOX_16", T::Byte, 1},
        {"DIA:CHECKBOX_17", T::Byte, 1},
        {"DIA:CHECKBOX_18", T::Byte, 1},
        {"DIA:CHECKBOX_19", T::Byte, 1},
        {"DIA:CHECKBOX_20", T::Byte, 1},
        {"DIA:DEPOTTIME", T::Time, 4},
        {"DIA:SITETIME", T::Time, 4},
        {"DIA:TRUCKREGNO1", T::String, 20},
        {"DIA:TRUCKREGNO2", T::String, 20},
        {"DIA:TRUCKREGNO3", T::String, 20},
        {"DIA:TRUCKREGNO4", T::String, 20},
        {"DIA:DRIVER1", T::String, 20},
        {"DIA:DRIVER2", T::String, 20},
        {"DIA:DRIVER3", T::String, 20},
        {"DIA:DRIVER4", T::String, 20},
        {"DIA:CREWNUMBER", T::Byte, 1},
        {"DIA:CREWNAMES", T::String, 250},
        {"DIA:DRIVERINFORMED", T::Byte, 1},
        {"DIA:CREWINFORMED", T::Byte, 1},
        {"DIA:DATECREATED", T::Date, 4},
        {"DIA:TIMECREATED", T::Time, 4},
        {"DIA:USERCREATED", T::String, 20},
        {"DIA:DATELASTAMENDED", T::Date, 4},
        {"DIA:TIMELASTAMENDED", T::Time, 4},
        {"DIA:USERLASTAMENDED", T::String, 20},
    };
    // Builds a key whose parts all sort ascending, in the order given. Duplicates are allowed
    // unless the caller says otherwise.
    auto key = [](const char* name, std::vector<int> fields, bool duplicates = true) {
        KeyDef k{name, {}, duplicates, false};
        for (int f : fields) k.parts.push_back(KeyPart{f, false});
        return k;
    };
    // Only the DIARYID key is unique. The order of parts decides the grouping: {TYPE, DATE,
    // DEPOTTIME} sorts by type, within a type by date, and within a date by depot time. The truck
    // and driver keys use just the first of the four slots, so an entry with a truck in slot 2 is
    // not filed under that truck.
    def.keys = {
        key("DIA:BYDIARYID", {DIARYID}, false),
        key("DIA:BYBLOCKIDDATE", {BLOCKID, DATE}),
        key("DIA:BYDATETIME", {DATE, DEPOTTIME}),
        key("DIA:BYDATECUSNAME", {DATE, CUSTOMERNAME}),
        key("DIA:BYDATETYPECUSNAME", {DATE, TYPE, CUSTOMERNAME}),
        key("DIA:BYDATETIMECREATED", {DATECREATED, TIMECREATED}),
        key("DIA:BYTYPEDATETIME", {TYPE, DATE, DEPOTTIME}),
        key("DIA:BYTYPEDATECUSNAME", {TYPE, DATE, CUSTOMERNAME}),
        key("DIA:BYDATETIMEAMENDED", {DATELASTAMENDED, TIMELASTAMENDED}),
        key("DIA:BYTRUCKDATETIME", {TRUCKREGNO1, DATE, DEPOTTIME}),
        key("DIA:BYDRIVERDATETIME", {DRIVER1, DATE, DEPOTTIME}),
    };
    return def;
}

}  // namespace

const TableDef& DiaryDef() {
    // Built on the first call; later calls return the same object, so the reference stays good
    // until the program ends.
    static const TableDef def = MakeDiaryDef();
    return def;
}

namespace {

// The setting as it stands, whatever its length.
std::string OwnerSetting() {
    std::string value;
#ifdef _WIN32
    // The process environment, so that a value set by SetEnvironmentVariable is seen too.
    DWORD size = GetEnvironmentVariableA(kDiaryOwnerVariable, nullptr, 0);
    // Zero means that the variable is not set, which callers see as an empty string.
    if (size == 0) return value;
    value.assign(size, '\0');
    size = GetEnvironmentVariableA(kDiaryOwnerVariable, value.data(), size);
    // The first call counts the terminating null and the second does not: a value of 5 characters
    // gives 6, then 5. Resizing therefore drops the null from the string.
    value.resize(size);
#else
    // getenv answers null for an unset variable, which must not be assigned to a string; unset and
    // empty thus look the same.
    if (const char* v = std::getenv(kDiaryOwnerVariable)) value = v;
#endif
    return value;
}

}  // namespace

// Tells callers why DiaryOwnerPassword came back empty. Blanks count towards the length, and
// exactly kDiaryOwnerMax characters still fit.
bool DiaryOwnerSettingTooLong() {
    return OwnerSetting().size() > kDiaryOwnerMax;
}

std::string DiaryOwnerPassword() {
    std::string value = OwnerSetting();
    // An over-long value is refused rather than cut. This comes before the test for blanks, so a
    // setting of too many blanks also gives the empty result.
    if (value.size() > kDiaryOwnerMax) return {};
    // Unset, empty and all-blank settings fall back to the built-in value; any other is returned
    // unchanged, with its leading and trailing blanks.
    if (value.find_first_not_of(' ') == std::string::npos) return "Qorv4n58$";
    return value;
}

}  // namespace vk::tables
