/*
 * Builds the error, keeping the engine's message both for what() and as its own string.
 */
#include "db/fb/FbError.h"

#include <utility>

EFbError::EFbError(const std::string& engineMessage, int sqlCode, long engineCode, std::string sql)
    : std::runtime_error(engineMessage),
      message_(engineMessage),
      sqlCode_(sqlCode),
      engineCode_(engineCode),
      sql_(std::move(sql)) {}
