#include "word_encoder.h"

int column_count = 0;
