#pragma once
  #  include "nowhere/Thing.h"
