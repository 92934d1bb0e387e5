// The sample's survivor as a player's character.

// The sample's cameras: every player looks over the shoulder.
const int SAMPLE_FIRST_PERSON_CAMERA = 0;
const int SAMPLE_THIRD_PERSON_CAMERA = 1;

class SurvivorM_Sample extends VornPlayer
{
	// The move command started with the character is all the sample needs.
	void CommandHandler(float pDt, int pCurrentCommandID, bool pCurrentCommandFinished)
	{
	}

	int CameraHandler(float pDt, int pCameraType, VornPlayerCameraResult pResult)
	{
		return SAMPLE_THIRD_PERSON_CAMERA;
	}
};

// Run once for each player type read: the engine's two cameras, with the
// type's profiles of the same ids.
void VornPlayerTypeCreate(VornPlayerType pType)
{
	pType.RegisterCameraCreator(SAMPLE_FIRST_PERSON_CAMERA, VornPlayerCamera_Cam1st);
	pType.RegisterCameraCreator(SAMPLE_THIRD_PERSON_CAMERA, VornPlayerCamera_Cam3rd);
}
