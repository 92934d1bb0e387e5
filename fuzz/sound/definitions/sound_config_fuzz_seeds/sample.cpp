class CfgSoundCurves
{
	class SampleFalloff
	{
		points[] = {{0, 1}, {0.3, 0.6}, {1, 0}};
	};
};
class CfgDistanceFilters
{
	class SampleFarFilter
	{
		type = "lowPassFilter";
		minCutoffFrequency = 300;
		qFactor = 1;
		innerRange = 50;
		range = 1200;
		powerFactor = 2;
	};
};
class CfgSound3DProcessors
{
	class SampleCrackEmitter
	{
		type = "emitter";
		innerRange = 2;
		range = 20;
		radius = 3;
		rangeCurve = "SampleFalloff";
	};
};
class CfgSoundShaders
{
	class SampleCrackNear_SoundShader
	{
		samples[] = {{"sounds\bullet\crack_near1", 1}, {"sounds\bullet\crack_near2", 1}};
		volume = "db-3";
		range = 150;
		rangeCurve = "SampleFalloff";
	};
	class SampleCrackFar_SoundShader
	{
		samples[] = {{"sounds\bullet\crack_far", 1}};
		volume = 0.6;
		range = 800;
	};
	class SampleEcho_SoundShader
	{
		samples[] = {{"sounds\bullet\echo", 1}};
		volume = 0.4;
		range = 1500;
		category = "environment";
	};
};
class CfgSoundSets
{
	// Two shaders played together.
	class SampleBullet_SuperSonic_SoundSet
	{
		soundShaders[] = {"SampleCrackNear_SoundShader", "SampleCrackFar_SoundShader"};
		volumeCurve = "SampleFalloff";
		sound3DProcessingType = "SampleCrackEmitter";
		distanceFilter = "SampleFarFilter";
		volumeRandomizer = 1.4;
		frequencyRandomizer = 1;
		doppler = 0;
	};
	// Played once, 2 s late: the delay stops the loop.
	class SampleEcho_SoundSet
	{
		soundShaders[] = {"SampleEcho_SoundShader"};
		delay = 2;
		loop = 1;
	};
	// Its one shader is not configured: the set loads without shaders and
	// no type takes it.
	class SampleMissingShader_SoundSet
	{
		soundShaders[] = {"SampleNoSuch_SoundShader"};
	};
};
