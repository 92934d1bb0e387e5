// The sample's survivor as a player's character.

// The sample's one camera: every player looks through it.
const int SAMPLE_PLAYER_CAMERA = 0;

class SurvivorM_Sample extends VornPlayer
{
	// The move command started with the character is all the sample needs.
	void CommandHandler(float pDt, int pCurrentCommandID, bool pCurrentCommandFinished)
	{
	}

	int CameraHandler(float pDt, int pCameraType, VornPlayerCameraResult pResult)
	{
		return SAMPLE_PLAYER_CAMERA;
	}
};

// Run once for each player type read; the sample keeps the type's defaults.
void VornPlayerTypeCreate(VornPlayerType pType)
{
}
