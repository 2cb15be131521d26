#pragma once

namespace lumelo {

// Registers ":/i18n/lumelo_fa_IR.qm" and ":/i18n/lumelo_en_US.qm". They sit in a static
// library, whose resources the linker drops unless something refers to them. Idempotent.
void initTranslationResources();

} // namespace lumelo
