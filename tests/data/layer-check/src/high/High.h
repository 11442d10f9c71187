#pragma once
#include <vector>
#include "High2.h"
#include "low/Low.h"
#include "side/Side.h"
