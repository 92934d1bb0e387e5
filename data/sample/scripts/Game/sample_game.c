// The sample game: it says when it was made, for which build, the island's
// start date, a few of the game's constants, whether the engine has its
// physics and what an earlier run left in the profile, beats every ten seconds of game time and
// tells each change of the server's state and each line of its chat list.

// The sample button's events reach the game through this handler.
class SampleButtonHandler extends ScriptedWidgetEventHandler
{
	bool OnClick(Widget w, int x, int y, int button)
	{
		Print("Sample game: " + w.GetName() + " clicked");
		return true;
	}
};

class SampleGame extends CGame
{
	SampleButtonHandler m_ButtonHandler;
	float m_SinceHeartbeat;
	// The action menu gathered every frame, and how often it changed.
	int m_MenuFrames;
	int m_MenuChanges;
	bool m_ProfileRead;
	bool m_GroundRead;
	// A flashlight switched on without its battery, and how long ago.
	InventoryItem m_Flashlight;
	float m_SinceSwitchedOn;
	bool m_FlashlightTold;
	// Another one with its battery, which pays its power.
	InventoryItem m_LitFlashlight;
	EntityAI m_Battery;
	float m_SinceLit;
	bool m_LitTold;
	// A survivor on the animation graph.
	Human m_GraphSurvivor;
	bool m_OptionsTold;
	bool m_GraphSurvivorTold;
	bool m_MaterialTold;

	// Script objects live until deleted: the handler goes with the game.
	void ~SampleGame()
	{
		delete m_ButtonHandler;
	}

	override void OnAfterCreate()
	{
		Print("Sample game: created");
		string startDate;
		if (GetGame().ConfigGetText("configfile CfgWorlds SampleIsland startDate", startDate))
			Print("Sample game: the island starts on " + startDate);
		// The game's defines and constants come with the game's own
		// registration, which a compile of the bare projects lacks.
#ifdef SERVER
		Print("Sample game: built for the server");
		Print("Sample game: CCN " + CCN.ToString() + ", UAN " + UAN.ToString() + ", IS_COUNT " + IS_COUNT.ToString());
#endif
#ifdef HOLLINAR
		Print("Sample game: built for the editor");
#endif
		// A collision shape is made only where the engine has its physics.
		dGeom probe = dGeomCreateBox("1 1 1");
		if (probe)
			Print("Sample game: the physics is present");
		else
			Print("Sample game: no physics");
		dGeomDestroy(probe);
		ShowSampleFrame();
	}

	// The sample layout's frame, laid out on the widget manager's screen.
	void ShowSampleFrame()
	{
		WorkspaceWidget workspace = GetGame().GetWorkspace();
		if (!workspace)
		{
			Print("Sample game: no widget manager");
			return;
		}
		Widget frame = workspace.CreateWidgets("ui/sample_frame.layout", NULL);
		if (!frame)
		{
			Print("Sample game: the sample layout did not load");
			return;
		}
		float x, y, width, height;
		frame.GetScreenPos(x, y);
		frame.GetScreenSize(width, height);
		Print("Sample game: frame " + frame.GetName() + " at " + x.ToString() + " " + y.ToString() + " size " + width.ToString() + " " + height.ToString());
		Widget button = frame.FindAnyWidget("SampleButton");
		Widget sound = frame.FindAnyWidget("SampleSound");
		if (button && sound)
		{
			string first = button.GetName() + " is a " + button.GetTypeName();
			string second = sound.GetName() + " is a " + sound.GetTypeName();
			Print("Sample game: " + first + ", " + second);
			m_ButtonHandler = new SampleButtonHandler();
			button.SetHandler(m_ButtonHandler);
			if (m_ButtonHandler)
				Print("Sample game: SampleButton's events go to its SampleButtonHandler");
		}
		TextListboxWidget list = (TextListboxWidget)frame.FindAnyWidget("SampleList");
		if (list)
		{
			list.AddItem("Alder", NULL, 0, -1);
			list.AddItem("Birch", NULL, 0, -1);
			list.AddItem("Cedar", NULL, 0, -1);
			Print("Sample game: SampleList holds " + list.GetNumItems().ToString() + " rows");
		}
		// The game's world through camera 0, at half resolution every other
		// frame; the server has no camera there and renders nothing.
		RenderTargetWidget view = (RenderTargetWidget)frame.FindAnyWidget("SampleView");
		if (view)
		{
			SetWidgetWorld(view, GetGame(), 0);
			view.SetRefresh(2, 1);
			view.SetResolutionScale(0.5, 0.5);
			Print("Sample game: SampleView is a " + view.GetTypeName() + " on camera 0");
		}
	}

	override void OnUpdate(bool doSim, float timeslice)
	{
		// The profile variables outlive the run; they are there once the
		// world runs.
		if (!m_ProfileRead)
		{
			m_ProfileRead = true;
			string demo;
			if (GetGame().GetProfileString("demo", demo))
				Print("Sample game: the profile remembers " + demo);
			else
				Print("Sample game: the profile remembers nothing yet");
			GetGame().SetProfileString("Demo", "x");
			GetGame().SaveProfile();
		}
		// When the server is started with "-sampleOptions": what the options
		// menu would show of the server's null drawing engine, then its
		// "Apply", which saves the profile and the settings file.
		string sampleOptions;
		if (!m_OptionsTold && GetGame().CommandlineGetParam("sampleOptions", sampleOptions))
		{
			m_OptionsTold = true;
			GameOptions options = new GameOptions();
			ListOptionsAccess resolution = (ListOptionsAccess)options.GetOption(23);
			ListOptionsAccess hdr = (ListOptionsAccess)options.GetOption(17);
			ListOptionsAccess fsaa = (ListOptionsAccess)options.GetOption(14);
			ListOptionsAccess vsync = (ListOptionsAccess)options.GetOption(31);
			ListOptionsAccess refresh = (ListOptionsAccess)options.GetOption(29);
			ListOptionsAccess fillrate = (ListOptionsAccess)options.GetOption(32);
			NumericOptionsAccess gamma = (NumericOptionsAccess)options.GetOption(33);
			gamma.WriteValue(1.7);
			Print("Sample game: " + options.GetOptionsCount().ToString() + " options, resolution item " + resolution.GetIndex().ToString() + " of " + resolution.GetItemsCount().ToString() + ", HDR item " + hdr.GetIndex().ToString() + ", anti-aliasing items " + fsaa.GetItemsCount().ToString() + ", vertical sync item " + vsync.GetIndex().ToString() + ", refresh rates " + refresh.GetItemsCount().ToString() + ", fill rates " + fillrate.GetItemsCount().ToString() + ", gamma " + gamma.ReadValue().ToString());
			options.Apply();
			Print("Sample game: the options are applied");
			delete options;
		}
		// Once the island's ground is there (its centre rises above the
		// sea): the weather's forecast and the ground at the centre, read
		// directly and by a ray straight down.
		if (!m_GroundRead)
		{
			if (GetGame().SurfaceY(400, 400) > 0)
			{
				m_GroundRead = true;
				GetGame().SetFog(0.5, 60, 30);
				if (GetGame().GetFogForecast() == 0.5)
					Print("Sample game: the fog forecast reads 0.5");
				float ground = GetGame().SurfaceY(400, 400);
				Print("Sample game: the ground at the island's centre lies at " + string.ToString(ground) + " m");
				vector end = Vector(400, -100, 400);
				vector contact;
				vector direction;
				int component;
				if (GetGame().Raycast(Vector(400, 100, 400), end, contact, direction, component, NULL, NULL, NULL, false, true, 0, 0))
				{
					if (vector.Distance(end, Vector(400, ground, 400)) < 0.01)
						Print("Sample game: a ray down from 100 m meets the ground there");
				}
			}
		}
		// Once the island is there, when the server is started with
		// "-sampleGraphSurvivor": a survivor on the animation graph beside the
		// quay, and where the graph puts its head.
		string graphSurvivor;
		if (m_GroundRead && !m_GraphSurvivorTold && GetGame().CommandlineGetParam("sampleGraphSurvivor", graphSurvivor))
		{
			m_GraphSurvivorTold = true;
			EntityAI made = GetGame().CreateObject("GraphSurvivor_Sample", "420 0 160", false, false);
			m_GraphSurvivor = made;
			if (m_GraphSurvivor)
			{
				int head = m_GraphSurvivor.GetBoneIndexByName("head");
				Print("Sample game: the graph survivor's head bone " + head.ToString() + " at " + m_GraphSurvivor.GetBonePositionWS(head).ToString() + ", " + m_GraphSurvivor.GetBonePositionMS(head).ToString() + " in the model");
			}
			else
			{
				Print("Sample game: no graph survivor made");
			}
		}
		// Once the island is there: a flashlight on the quay switched on
		// without its battery, and whether it is still on 2 s later.
		if (m_GroundRead && !m_Flashlight && !m_FlashlightTold)
		{
			m_Flashlight = GetGame().CreateObject("Flashlight_Sample", "406 0 160", false, false);
			if (m_Flashlight)
			{
				m_Flashlight.SwitchOn(true);
				if (m_Flashlight.IsOn())
					Print("Sample game: the flashlight is switched on");
			}
			else
			{
				m_FlashlightTold = true;
				Print("Sample game: no flashlight made");
			}
		}
		else if (m_Flashlight && !m_FlashlightTold)
		{
			m_SinceSwitchedOn = m_SinceSwitchedOn + timeslice;
			if (m_SinceSwitchedOn >= 2)
			{
				m_FlashlightTold = true;
				if (m_Flashlight.IsOn())
					Print("Sample game: the flashlight without its battery is still on");
				else
					Print("Sample game: the flashlight without its battery is off");
			}
		}
		// Beside it a flashlight with its battery charged to 1: still on
		// 2 s later, the battery drained by what the light drew.
		if (m_GroundRead && !m_LitFlashlight && !m_LitTold)
		{
			m_LitFlashlight = GetGame().CreateObject("Flashlight_Sample", "408 0 160", false, false);
			if (m_LitFlashlight)
				m_Battery = m_LitFlashlight.CreateAttachment("Battery_Sample");
			if (m_Battery)
			{
				m_Battery.SetVariable("Power", 1.0);
				m_LitFlashlight.SwitchOn(true);
			}
			else
			{
				m_LitTold = true;
				Print("Sample game: no flashlight with a battery made");
			}
		}
		else if (m_Battery && !m_LitTold)
		{
			m_SinceLit = m_SinceLit + timeslice;
			if (m_SinceLit >= 2)
			{
				m_LitTold = true;
				float power = -1;
				m_Battery.GetVariable("power", power);
				string lit = "off";
				if (m_LitFlashlight.IsOn())
					lit = "on";
				Print("Sample game: after 2 s the flashlight with its battery is " + lit + ", the battery's power " + power.ToString());
				if (m_LitFlashlight.IsOn() && power < 1)
					Print("Sample game: the flashlight with its battery is still on and the battery's power went down");
			}
		}
		// The crate's material, looked up through the world, takes a
		// sharper highlight.
		if (!m_MaterialTold)
		{
			m_MaterialTold = true;
			World materialWorld = new World();
			Material crateMaterial = materialWorld.GetMaterial("graphics/materials/sample/crate");
			int specularSet = 0;
			if (crateMaterial && Material.SetParam(crateMaterial, "SpecularPow", 64.0))
				specularSet = 1;
			// One sample material of each object, skin, layered, grass,
			// road, shore and sprite class.
			int worldFound = 0;
			if (materialWorld.GetMaterial("graphics/materials/sample/super_metal"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/super_strap"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/skin_face"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/skin_body"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/multi_wall"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/multi_door"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/pbr_barrel"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/grass_field"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/grass_bush"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/road_asphalt"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/shore_foam"))
				worldFound = worldFound + 1;
			if (materialWorld.GetMaterial("graphics/materials/sample/sprite_lamp"))
				worldFound = worldFound + 1;
			delete materialWorld;
			Print("Sample game: crate material SpecularPow set: " + specularSet.ToString());
			string worldFoundText = worldFound.ToString();
			Print("Sample game: world materials found: " + worldFoundText + " of 12");
		}
		// The server has no unit of its own: its menu stays empty.
		UpdateActionMenuActions();
		Object pointed = UpdateCursorTarget();
		m_MenuFrames++;
		m_SinceHeartbeat = m_SinceHeartbeat + timeslice;
		if (m_SinceHeartbeat >= 10)
		{
			m_SinceHeartbeat = 0;
			Print("Sample game: heartbeat");
			array<Action> actions = new array<Action>();
			GetActionMenuActions(actions);
			int count = actions.Count();
			delete actions;
			string cursor = "none";
			if (pointed || GetCursorObject())
				cursor = "an object";
			Print("Sample game: the action menu after " + m_MenuFrames.ToString() + " frames: " + count.ToString() + " actions, cursor " + cursor + ", " + m_MenuChanges.ToString() + " changes");
		}
	}

	override void OnEvent(int eventTypeId, Param params)
	{
		if (eventTypeId == NetworkManagerServerEventTypeID)
			Print("Sample game: the server's state changed");
		if (eventTypeId == ActionMenuChangedEventTypeID)
			m_MenuChanges++;
		// Every line of the server's chat list: notices, players' chat.
		if (eventTypeId == ChatMessageEventTypeID)
		{
			ChatMessageEventParams chat = (ChatMessageEventParams)params;
			if (chat)
				Print("Sample game: chat on channel " + chat.param1.ToString() + " from '" + chat.param2 + "': " + chat.param3);
		}
	}

	// A client's call of type 7 carries a text and a number; the game
	// answers every client with a call of type 8 holding both, the number
	// one higher. The text is only shown: a call's text is never run as a
	// script (ExecuteSQF takes the server's own texts alone).
	override void OnRPC(Class target, int rpcType, ParamsReadContext ctx, PlayerIdentity sender)
	{
		// A call of type 9 asks for a restart with its exit code. The
		// server carries it out for its administrator alone: it knows who
		// holds that role, whatever a call says.
		if (rpcType == 9)
		{
			Param1<int> restart = new Param1<int>();
			if (ctx.Read(restart))
			{
				string asking = "nobody";
				if (sender)
					asking = sender.GetName();
				Print("Sample game: " + asking + " asks for a restart with code " + restart.param1.ToString());
				GetGame().RequestRestart(restart.param1);
			}
			delete restart;
			return;
		}
		if (rpcType != 7)
			return;
		Param2<string, int> call = new Param2<string, int>();
		if (ctx.Read(call))
		{
			string from = "nobody";
			if (sender)
				from = sender.GetName();
			Print("Sample game: call 7 from " + from + ": " + call.param1 + " " + call.param2.ToString());
			Param2<string, int> reply = new Param2<string, int>();
			reply.param1 = "answer to " + call.param1;
			reply.param2 = call.param2 + 1;
			array<Param> answer = new array<Param>();
			answer.Insert(reply);
			GetGame().RPC(NULL, 8, answer, NULL);
			delete answer;
			delete reply;
		}
		delete call;
	}
}

// The entry function of the Game module.
CGame CreateGame()
{
	return new SampleGame();
}
