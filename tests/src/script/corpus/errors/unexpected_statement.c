// "Unexpected statement '%s'": an assignment at the top level.
int g_Value;
g_Value = 4;
