# Every native suite again, built with AddressSanitizer and UBSan.
preset_stage asan
