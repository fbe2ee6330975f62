// The thought for the day: one line of the table TFTD on the splash screen, the next one at
// each showing (station setting TFTD holds the number of the next thought).
#pragma once

namespace shell {

void ShowTFTD();

} // namespace shell
