// Texts of the boxes that the storage of bases and the start of the program show (UTF-8;
// convert with W()).
#pragma once

#include <string_view>

namespace pvx::text {

// A stored base that another run is writing: its name in brackets follows, then the cause.
inline constexpr std::string_view kCannotLoadBase = "Не удалось загрузить базу [";
inline constexpr std::string_view kCannotSaveBase = "Не удалось сохранить базу [";

// A stored base that held a change record this program did not make: its folder's name in
// brackets follows, then the cause; the step goes on with the base as it is.
inline constexpr std::string_view kForeignRecordIn = "Папка базы [";

// The application folder held such a record; the cause follows.
inline constexpr std::string_view kForeignRecordHere = "Папка программы. ";

// A second window started in the same application folder.
inline constexpr std::string_view kAlreadyRunning =
    "Parlovex уже открыт в этой папке программы. В одной папке может работать только одно окно, "
    "иначе два разговора учились бы на одной рабочей копии базы. Перейдите в открытое окно.";

}  // namespace pvx::text
