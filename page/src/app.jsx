// The page's root: takes the window's role once and hands the agent list to the stage.
import { useEffect, useState } from 'react';
import { Stage } from './stage.jsx';
import { scanAgents, isAgentList } from './scan.js';
import { inHost, isLeader, fetchMarkerDir, hostFiles, publishAgents, followAgents } from './bridge.js';

export const passPauseMs = 500;
const ignore = () => {};

// Outside the host: the sample list, read once; any failure leaves the page empty.
export function loadSampleList(setAgents) {
  return fetch('fixture.json')
    .then((answer) => answer.json())
    .then(setAgents)
    .catch(ignore);
}

// Leader: one pass after another, each planned 500 ms after the previous one ended.
// A failed marker-directory or time query drops the pass and keeps the last list.
// Returns the function that stops the loop.
export function startScanLoop(setAgents, schedule = setTimeout) {
  let stopped = false;
  let markerDir = '';
  const pass = async () => {
    if (stopped) return;
    try {
      if (markerDir === '') markerDir = await fetchMarkerDir();
      const list = await scanAgents(markerDir, Date.now(), hostFiles);
      setAgents(list);
      publishAgents(list);
    } catch {
      // dropped pass
    }
    schedule(pass, passPauseMs);
  };
  pass();
  return () => {
    stopped = true;
  };
}

// Follower: each published list replaces the one shown; a list that is not
// one of complete records would break the drawing, so it is dropped.
export function followPublishedLists(setAgents) {
  followAgents((list) => {
    if (isAgentList(list)) setAgents(list);
  });
}

// A pass or an event brings the same list most of the time (twice a second); drawing it again
// would show the same, so only a list whose JSON form differs from the last one is handed on.
export function changedListsOnly(setAgents) {
  let last = null;
  return (list) => {
    const text = JSON.stringify(list);
    if (text === last) return;
    last = text;
    setAgents(list);
  };
}

export function startRole(setAgents) {
  if (!inHost()) {
    loadSampleList(setAgents);
    return undefined;
  }
  const setChanged = changedListsOnly(setAgents);
  if (!isLeader()) {
    followPublishedLists(setChanged);
    return undefined;
  }
  return startScanLoop(setChanged);
}

export function App() {
  const [agents, setAgents] = useState([]);
  useEffect(() => startRole(setAgents), []);
  return <Stage agents={agents} />;
}
