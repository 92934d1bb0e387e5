// The keyword statements.
class Worker
{
	void Run()
	{
		Sleep(10);
		Wait;
		// The thread keyword is followed by an ordinary call with its arguments.
		thread Work(1);
		Worker other = new Worker();
		delete other;
		goto done;
		debug;
		while (true)
		{
			continue;
		}
		return;
	}

	void Work(int n) {}
};
