// expect: 0
// "QnScript.Watch": the variable joins the context's watch list once.
int g_Watched;

int Program()
{
	QnScript.Watch(g_Watched, 0);
	QnScript.Watch(g_Watched, 7);
	return 0;
}
