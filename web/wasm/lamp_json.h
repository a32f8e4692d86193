// The data lamp's figures as the page's lamp panel reads them.
#pragma once

#include <string>

#include "stats/data_lamp_model.h"

namespace kd::web {

std::string lampJson(const DataLampModel& lamp);

}  // namespace kd::web
